// SceneController: changes between the working scenes with a small parameter object ({"tab": ...})
// that the loaded scene reads; it stays until the next change.
#pragma once

#include "platform/json/JSONNode.h"

#include <functional>
#include <string>

class SceneController {
public:
    // main registers each scene's builder by its name, so the shell opens scenes without knowing them.
    static void RegisterScene(const std::string& sceneName, std::function<void()> builder);
    static void GotoScene(const std::string& sceneName, platform::JSONNode parameters = {});
    static platform::JSONNode& parameters();
};
