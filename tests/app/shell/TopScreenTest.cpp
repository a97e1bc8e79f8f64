// TopScreen: an open alert covers every scene; below it the open scene's own namer answers, and a
// scene without one names nothing.
#include "app/scene/TopScreen.h"
#include "app/dialogs/UIAlert.h"
#include "app/scene/SceneController.h"
#include "app/store/Language.h"
#include "platform/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/device/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// Asks TopScreen what is on top while scenes change and an alert opens and closes. The fixture
// registers two scenes, each building a canvas with its own alert, and the tests load them through
// World or SceneController. Frames are then stepped by hand, because a scene change and an alert
// both need frames to take effect. The world, routines and assets path are shared by the whole
// process, so the fixture resets them after each test.
class TopScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Resources::SetAssetsPath(std::string(TAMBREL_SOURCE_DIR) + "/assets");
        Language::SetLanguage("en");
        // Each scene has a canvas with its alert, as the real scenes do.
        for (const char* name : {"Menu", "Quiet"})
            World::RegisterScene(name, [] {
                GameObject* canvas = GameObject::Create("Canvas");
                RectTransform::Of(*canvas);
                canvas->AddComponent<Canvas>();
                UIAlert::Create(&canvas->transform());
            });
    }
    void TearDown() override
    {
        World::Clear();
        Routines::Clear();
        Resources::SetAssetsPath("");
    }
    static void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            App::Step(1.0 / 60.0);
    }
};

} // namespace

TEST_F(TopScreenTest, TheOpenSceneNamesWhatIsOnTop)
{
    // The namer captures this by reference, so the change to "settings" shows without registering
    // again: the namer runs when Current is called.
    std::string menuTab = "songs";
    TopScreen::Register("Menu", [&] { return menuTab; });

    World::LoadSceneNow("Menu");
    EXPECT_EQ(TopScreen::Current(), "songs");
    menuTab = "settings";
    EXPECT_EQ(TopScreen::Current(), "settings");

    // GotoScene is followed by a frame before the new scene is checked, unlike LoadSceneNow above.
    SceneController::GotoScene("Quiet");
    step();
    EXPECT_EQ(World::ActiveSceneName(), "Quiet");
    EXPECT_EQ(TopScreen::Current(), "");

    // Registering again replaces the scene's namer.
    TopScreen::Register("Quiet", [] { return std::string("quiet"); });
    EXPECT_EQ(TopScreen::Current(), "quiet");
    TopScreen::Register("Quiet", [] { return std::string("still"); });
    EXPECT_EQ(TopScreen::Current(), "still");
}

TEST_F(TopScreenTest, AnOpenAlertIsOnTopUntilItHasClosed)
{
    TopScreen::Register("Menu", [] { return std::string("songs"); });
    World::LoadSceneNow("Menu");
    step();
    UIAlert::Show("Title", "Message");
    step();
    EXPECT_EQ(TopScreen::Current(), "alert");
    UIAlert::Hide();
    // Sixty frames of 1/60 second give the alert one second to close.
    step(60);
    EXPECT_EQ(TopScreen::Current(), "songs");
}
