// LoadController: moves on from the loading scene to the menu after two seconds.
#pragma once

#include "platform/core/Component.h"

class LoadController : public platform::Behaviour {
public:
    static constexpr double delayMenuMs = 2000;
    void Start() override;
};
