// UIGlobal: the one persistent object of the shell. It turns the back key into the "backPressed"
// event after the open overlays had their say, and hears the app going to and from the background.
#pragma once

#include "platform/core/Component.h"

#include <functional>

class UIGlobal : public platform::Behaviour {
public:
    bool isBackPressed = false;
    // The open scene's sign-in box takes the key before the alert; it registers itself here, since
    // the box belongs to a layer this one does not know.
    static inline std::function<bool()> loginBackPressed;
    // The last "backPressed" came from the desktop's Escape, not from a phone's back button: the
    // menu asks before quitting on Escape only.
    static inline bool backFromEscape = false;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void backPressed();

    void OnApplicationPause(bool paused);
    void OnApplicationQuit();
};
