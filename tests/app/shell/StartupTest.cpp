// Start-up: the quality level chosen by memory, and the loading scene handing over to the menu.
#include "app/scene/SceneController.h"
#include "app/startup/Init.h"
#include "app/startup/LoadingScene.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "support/FrameLoop.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

// Checks two start-up results: the quality level picked from megabytes of system memory, and the
// loading scene, stepped through simulated time until the menu scene takes its place.
TEST(Startup, QualityLevelFollowsSystemMemory)
{
    struct Case {
        int megabytes;
        int level;
    };
    // Each limit stands beside its neighbour: 4096 still gives 2 and 4097 is the first to give 3.
    for (const Case& c : std::vector<Case> { { 8192, 3 }, { 4097, 3 }, { 4096, 2 }, { 3073, 2 }, { 3072, 1 },
             { 1537, 1 }, { 1536, 0 }, { 512, 0 } })
        EXPECT_EQ(Init::QualityLevelForMemory(c.megabytes), c.level) << c.megabytes;
}

TEST(Startup, TheLoadingSceneOpensTheMenuAfterTwoSeconds)
{
    // The process id in the name keeps test processes running at once out of each other's folder.
    const auto data = std::filesystem::temp_directory_path() / ("tambrel-startup-" + std::to_string(getpid()));
    std::filesystem::remove_all(data);
    Device::SetDataPath(data.string());
    // Set before the scene loads, since 4096 must yield the level 2 expected below.
    Device::SetSystemMemorySize(4096);
    SceneController::RegisterScene("Loading", BuildLoadingScene);
    World::RegisterScene("Menu", [] { GameObject::Create("menu-root"); });
    World::LoadSceneNow("Loading");
    EXPECT_EQ(Init::qualityLevel, 2);
    EXPECT_NE(GameObject::Find("UIGlobal"), nullptr);
    testing_support::StepSeconds(1.9);
    EXPECT_EQ(World::ActiveSceneName(), "Loading");
    // 1.9 and 0.2 make 2.1 seconds, just past the two-second wait.
    testing_support::StepSeconds(0.2);
    EXPECT_EQ(World::ActiveSceneName(), "Menu");
    // The back-key object persists into the menu; the loading scene's own objects are gone.
    EXPECT_NE(GameObject::Find("UIGlobal"), nullptr);
    EXPECT_EQ(GameObject::Find("Init"), nullptr);
    World::Clear();
    std::filesystem::remove_all(data);
}
