// TapPoint: a UI object named by its scene path is tapped at its centre on screen, through the
// scripted input and the event system a finger goes through.
#include "UITestSupport.h"

#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/TapPoint.h"

#include <string>

namespace platform::testing {

namespace {

class TapPointTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        Input::Reset();
        // A 200×100 button whose centre sits at canvas (160, 1080); a second one, hidden, beside it.
        GameObject* bar = make("Bar", nullptr, {0, 1}, {0, -100}, {720, 200}, {0, 1});
        play = make("Play", &bar->transform(), {0, 0.5f}, {60, 0}, {200, 100}, {0, 0.5f});
        play->AddComponent<Image>();
        play->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
        GameObject* hidden = make("Hidden", &bar->transform(), {1, 0.5f}, {-60, 0}, {200, 100}, {1, 0.5f});
        hidden->AddComponent<Image>();
        hidden->SetActive(false);
    }
    void TearDown() override
    {
        Input::Reset();
        Canvas::SetScreenSize(720, 1280);
        UITest::TearDown();
    }
    // One frame as the main loop runs it: input, clock, the UI's pointer events, behaviours.
    void step()
    {
        Input::BeginFrame(Time::timeAsDouble);
        Time::Advance(1.0 / 60.0);
        EventSystem::Process();
        World::RunStart();
        World::RunUpdate();
        World::RunLateUpdate();
        World::FlushDestroyed();
    }

    GameObject* play = nullptr;
    int clicks = 0;
};

} // namespace

TEST_F(TapPointTest, TheCentreOfTheRectangleInWindowPixels)
{
    Vector2 at;
    std::string problem;
    ASSERT_TRUE(TapPointOfPath("Canvas/Bar/Play", at, problem)) << problem;
    EXPECT_NEAR(at.x, 160, 1e-3);
    EXPECT_NEAR(at.y, 1080, 1e-3);
    EXPECT_TRUE(TapPointOfPath("Canvas/0/0", at, problem)) << problem;

    // A window at half the reference size halves the pixels.
    Canvas::SetScreenSize(360, 640);
    ASSERT_TRUE(TapPointOfPath("Canvas/Bar/Play", at, problem)) << problem;
    EXPECT_NEAR(at.x, 80, 1e-3);
    EXPECT_NEAR(at.y, 540, 1e-3);
}

TEST_F(TapPointTest, PathsAFingerCannotTapSayWhy)
{
    GameObject::Create("Loose"); // no canvas above it
    make("Below", nullptr, {0.5f, 0}, {0, -300}, {200, 100});
    struct Case {
        const char* path;
        const char* problem;
    };
    for (const Case& c :
         {Case{"Canvas/Bar/Nothing", "nothing in the scene has that path"},
          Case{"Canvas/Bar/Hidden", "the object is hidden"}, Case{"Loose", "the object is not on a canvas"},
          Case{"Canvas/Below", "the object's centre is off screen"}}) {
        Vector2 at;
        std::string problem;
        EXPECT_FALSE(TapPointOfPath(c.path, at, problem)) << c.path;
        EXPECT_EQ(problem, c.problem) << c.path;
    }
}

TEST_F(TapPointTest, AScriptedTapClicksTheButtonOnceAndTheRestOfTheScriptGoesOn)
{
    auto script = ScriptedInput::FromText(R"([
        {"t": 0.2, "tap": "Canvas/Bar/Play"},
        {"t": 0.5, "x": 160, "y": 1080, "down": true},
        {"t": 0.6, "x": 160, "y": 1080, "down": false}
    ])");
    script->SetTapResolver(TapPointOfPath);
    Input::SetSource(std::move(script));
    int firstClickFrame = -1;
    for (int f = 0; f < 50; ++f) {
        step();
        if (clicks == 1 && firstClickFrame < 0)
            firstClickFrame = f;
    }
    // Down on the frame that starts at 0.2 s, up (the click) on the next.
    EXPECT_EQ(firstClickFrame, 13);
    EXPECT_EQ(clicks, 2);
}

} // namespace platform::testing
