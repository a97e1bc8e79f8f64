// UIGlobal: the one persistent object that turns the back key into the "backPressed" event.
#pragma once

#include "platform/core/Component.h"

class UIGlobal : public platform::Behaviour {
public:
    bool isBackPressed = false;
    void Awake() override;
    void Update() override;
    void backPressed();
};
