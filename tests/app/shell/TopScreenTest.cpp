// TopScreen: the open scene's own namer answers; a scene without one names nothing.
#include "app/TopScreen.h"
#include "app/SceneController.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "support/FrameLoop.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

TEST(TopScreen, TheOpenSceneNamesWhatIsOnTop)
{
    std::string menuTab = "songs";
    World::RegisterScene("Menu", [] { GameObject::Create("menu-root"); });
    World::RegisterScene("Quiet", [] { GameObject::Create("quiet-root"); });
    TopScreen::Register("Menu", [&] { return menuTab; });

    World::LoadSceneNow("Menu");
    EXPECT_EQ(TopScreen::Current(), "songs");
    menuTab = "settings";
    EXPECT_EQ(TopScreen::Current(), "settings");

    SceneController::GotoScene("Quiet");
    testing_support::StepFrame();
    EXPECT_EQ(World::ActiveSceneName(), "Quiet");
    EXPECT_EQ(TopScreen::Current(), "");

    // Registering again replaces the scene's namer.
    TopScreen::Register("Quiet", [] { return std::string("quiet"); });
    EXPECT_EQ(TopScreen::Current(), "quiet");
    TopScreen::Register("Quiet", [] { return std::string("still"); });
    EXPECT_EQ(TopScreen::Current(), "still");
    World::Clear();
}
