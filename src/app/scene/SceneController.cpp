// SceneController: stores the parameters, then asks the engine for the scene at the end of the frame.
#include "app/scene/SceneController.h"

#include "platform/core/World.h"

platform::JSONNode& SceneController::parameters()
{
    static platform::JSONNode params = platform::JSONNode::NewObject();
    return params;
}

void SceneController::RegisterScene(const std::string& sceneName, std::function<void()> builder)
{
    platform::World::RegisterScene(sceneName, std::move(builder));
}

void SceneController::GotoScene(const std::string& sceneName, platform::JSONNode params)
{
    parameters() = params.IsNone() ? platform::JSONNode::NewObject() : params;
    platform::World::LoadScene(sceneName);
}
