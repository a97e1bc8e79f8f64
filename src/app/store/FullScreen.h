// FullScreen: the desktop's full-screen setting. F11 and the settings' row switch it; it is kept with
// the settings ("fullScreen", off unless set) and applied to the window when the game starts.
#pragma once

class FullScreen {
public:
    static constexpr const char* SettingKey = "fullScreen";

    // Only a desktop has a window to put in full screen (a phone's game fills its screen anyway).
    static bool Available();
    // The stored setting.
    static bool IsOn();
    // Stores the setting and applies it.
    static void Set(bool on);
    static void Toggle();
    // Applies the stored setting to the window (at start, after the settings were reset).
    static void Apply();
};
