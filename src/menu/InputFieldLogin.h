// InputFieldLogin: gives a sign-in field its normal-state colour, leaving the rest of its colours.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace platform {
class InputField;
}

class InputFieldLogin : public platform::Behaviour {
public:
    platform::Ref<platform::InputField> inputField;
    platform::Color color{1, 1, 1, 1};
    void Start() override;
};
