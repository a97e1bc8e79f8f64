// The recorder and the playback in the real game scene: touches that come as a window sends them
// (each stamped with its own time) are recorded on the song clock, and played back they give the
// same run at any frame rate; a pause by the back key and its resume come back too.
#include "GameSceneFixture.h"

#include "app/startup/UIGlobal.h"

#include "game/automation/ReplayInput.h"
#include "game/automation/ReplayRecorder.h"
#include "game/rules/RunReport.h"
#include "game/screens/UIManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

using namespace gametest;
using namespace platform;

namespace {

struct Outcome {
    bool completed = false;
    int score = 0;
    int stars = 0;
    int landings = 0;
};

bool runOver()
{
    GameManager* game = GameManager::Instance;
    return game && (game->isComplete || game->isGameOver);
}

// The centre of the pause screen's resume button on screen, where a finger taps it.
Vector2 resumeButton()
{
    Transform* button = UIManager::Instance->uiPause->transform().Find("Resume");
    const auto corners = button->gameObject().GetComponent<RectTransform>()->GetWorldCorners();
    const Vector2 centre = {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    return Canvas::RootOf(button->gameObject())->CanvasToScreen(centre);
}

Outcome outcome()
{
    Outcome o;
    o.completed = GameManager::Instance->isComplete;
    o.score = UIManager::Instance->CurrentScore();
    o.stars = UIManager::Instance->CurrentStar();
    o.landings = automation::CurrentReport().landings;
    return o;
}

} // namespace

TEST_F(GameScene, AWindowsTouchesReplayToTheSameRunAtAnyFrameRate)
{
    const std::vector<int> beats = beatsFrom(1000);
    // The shell's object that turns the back key into its event, as the game has it beside a run.
    GameObject::Create("UIGlobal")->AddComponent<UIGlobal>();
    open(landings(beats));
    ASSERT_TRUE(stepUntil(courseReady, 600));
    const Vector2 finger = Input::screenSize() * Vector2(0.5f, 0.15f);
    // The tap that starts the run.
    Input::QueuePointer(0, finger, true, Time::timeAsDouble + 0.004);
    step(2);
    Input::QueuePointer(0, finger, false, Time::timeAsDouble + 0.004);
    step(2);
    // A window queues what happened during the last frame, each event with its own time within it.
    // The back key pauses once, and the resume button is the pause screen's to take.
    size_t next = 1;
    bool paused = false;
    while (!runOver() && Time::timeAsDouble < 60) {
        const double song = GameManager::Instance->audioSource->time();
        if (next < beats.size() && GameManager::Instance->audioSource->isPlaying() &&
            beats[next] / 1000.0 < song + 1.0 / 60) {
            const double at = Time::timeAsDouble + (beats[next] / 1000.0 - song);
            Input::QueuePointer(0, finger, true, at);
            Input::QueuePointer(0, finger, false, at + 0.05);
            ++next;
        }
        if (!paused && next == 6 && song > beats[5] / 1000.0 + 0.2) {
            paused = true;
            Input::QueueKey(Key::Escape, true);
            Input::QueueKey(Key::Escape, false);
            step(30);
            ASSERT_TRUE(GameManager::Instance->isPause);
            Input::QueuePointer(0, resumeButton(), true, Time::timeAsDouble + 0.004);
            step(2);
            Input::QueuePointer(0, resumeButton(), false, Time::timeAsDouble + 0.004);
            step(2);
            ASSERT_FALSE(GameManager::Instance->isPause);
        }
        step();
    }
    ASSERT_TRUE(stepUntil([] { return UIManager::Instance->uiComplete->activeInHierarchy(); }, 300));
    const Outcome recorded = outcome();
    ASSERT_TRUE(recorded.completed);
    ASSERT_GT(recorded.landings, 20);
    const Replay replay = ReplayRecorder::Instance->recording();
    EXPECT_EQ(replay.score, recorded.score);
    EXPECT_EQ(replay.landings, recorded.landings);
    // The back key went into the replay with the touches.
    EXPECT_TRUE(std::any_of(replay.events.begin(), replay.events.end(),
                            [](const ReplayEvent& e) { return e.input.type == InputEvent::Type::Key; }));

    for (int fps : {30, 60, 144}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        World::Clear();
        Input::Reset();
        automation::ResetReport();
        GameObject::Create("UIGlobal")->AddComponent<UIGlobal>();
        open(landings(beats));
        Input::SetSource(std::make_unique<automation::ReplayInput>(replay.events));
        for (int i = 0; i < fps * 60 && !runOver(); ++i)
            App::Frame(1.0 / fps);
        ASSERT_TRUE(runOver());
        const Outcome played = outcome();
        EXPECT_EQ(played.completed, recorded.completed);
        EXPECT_EQ(played.score, recorded.score);
        EXPECT_EQ(played.stars, recorded.stars);
        EXPECT_EQ(played.landings, recorded.landings);
    }
}
