// HoldScreenText: the "+n" counter of hold ticks shown while the player holds on a hold line.
#pragma once

#include "platform/core/Component.h"

namespace platform {
class Text;
}

class HoldScreenText : public platform::Behaviour {
public:
    static inline HoldScreenText* Instance = nullptr;

    platform::Ref<platform::Text> text;
    int score = 0;

    void SetHoldScreenScore();
    int holdScreenScore() const { return score; }
    void ClearScore();
    void onComplete();

    void Awake() override;
    void OnDestroy() override;
};
