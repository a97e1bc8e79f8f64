// ComboText: the combo banner ("NICE", "GREAT", "PERFECT \n x1" ...) that pops in over the course.
#pragma once

#include "Library/TimerId.h"
#include "platform/core/Component.h"

#include <memory>

namespace platform {
class Text;
}

class ComboText : public platform::Behaviour {
public:
    static inline ComboText* Instance = nullptr;

    platform::Ref<platform::Text> text;
    std::shared_ptr<Library::TimerId> tmrFade;
    int perfect = 0;

    void SetCombo(int combo);

    void Awake() override;
    void OnDestroy() override;
};
