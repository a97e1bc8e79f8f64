// ScoreText: the pop of the HUD score when points are added.
#pragma once

#include "platform/core/Component.h"

class ScoreText : public platform::Behaviour {
public:
    static inline ScoreText* Instance = nullptr;

    void TextEffect(float seconds, float x, float y);

    void Awake() override;
    void OnDestroy() override;
};
