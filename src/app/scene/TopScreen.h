// TopScreen: names what is on top of the open scene ("alert", "songs", "pause", ...) for the run
// report. Each scene registers a callback that names its own screens, so the shell reads them
// without knowing the scenes.
#pragma once

#include <functional>
#include <string>

class TopScreen {
public:
    using Namer = std::function<std::string()>;

    // One namer a scene; registering again replaces it.
    static void Register(const std::string& sceneName, Namer namer);
    // What the player sees on top now: "alert" while an alert is open, else the open scene's answer,
    // or empty for a scene that names none.
    static std::string Current();
};
