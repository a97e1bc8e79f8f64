// SceneController: changes between the working scenes with a small parameter object ({"tab": ...})
// that the loaded scene reads; it stays until the next change.
#pragma once

#include "platform/json/JSONNode.h"

#include <string>

class SceneController {
public:
    static void GotoScene(const std::string& sceneName, platform::JSONNode parameters = {});
    static platform::JSONNode& parameters();
};
