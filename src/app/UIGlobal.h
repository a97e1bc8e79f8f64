// UIGlobal: the one persistent object of the shell. It turns the back key into the "backPressed"
// event after the open overlays had their say, and hears the app going to and from the background.
#pragma once

#include "platform/core/Component.h"

class UIGlobal : public platform::Behaviour {
public:
    bool isBackPressed = false;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void backPressed();

    void OnApplicationPause(bool paused);
    void OnApplicationQuit();
};
