// Playing the song again in one step: Replay on the pause panel and on the result screen, and the R
// key, reach the first frame of play within 1.5 s of game time, from a pause and from a fall (the
// offer declined), with no loading pauses and no tap to start in between.
#include "GameSceneFixture.h"

#include "app/startup/Init.h"
#include "game/screens/UIManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"

using namespace gametest;
using namespace platform;

namespace {

std::vector<ChartBeat> steadyChart()
{
    std::vector<int> ms{0};
    for (int i = 1; i < 40; ++i)
        ms.push_back(2000 + (i - 1) * 500);
    return landings(ms);
}

class Restart : public GameScene {
public:
    void SetUp() override
    {
        GameScene::SetUp();
        Init::LoadStores();
    }

    static void click(const Ref<GameObject>& panel, const char* path)
    {
        Transform* t = panel->transform().Find(path);
        ASSERT_NE(t, nullptr) << path;
        ASSERT_TRUE(t->gameObject().activeInHierarchy()) << path;
        t->gameObject().GetComponent<Button>()->onClick.Invoke();
    }

    // The first frame of the new run's play: a new run controller whose song runs from its top.
    static bool playingAgain(const GameManager* before)
    {
        const GameManager* game = GameManager::Instance;
        return game && game != before && game->isStartGame && MovePlayer::Instance &&
               MovePlayer::Instance->songClock.running() && game->audioSource &&
               game->audioSource->isPlaying();
    }

    // Steps until the new run plays; the game seconds it took (negative when it never did), and
    // whether a tap to start was ever asked for on the way.
    static double secondsUntilPlaying(const GameManager* before, bool& askedToTap)
    {
        const double start = Time::timeAsDouble;
        askedToTap = false;
        for (int i = 0; i < 60 * 5; ++i) {
            if (playingAgain(before))
                return Time::timeAsDouble - start;
            if (GameManager::Instance != before && GameManager::Instance &&
                GameManager::Instance->_playgame && GameManager::Instance->_playgame->activeSelf())
                askedToTap = true;
            step();
        }
        return -1;
    }

    void startPlaying()
    {
        open(steadyChart());
        startRun();
        step(90);
    }
};

TEST_F(Restart, FromThePausePanelTheSongPlaysAgainFromItsTopWithinASecondAndAHalf)
{
    startPlaying();
    GameManager* before = GameManager::Instance;
    before->PauseGame();
    step(20);
    click(UIManager::Instance->uiPause, "Replay");
    bool asked = false;
    const double seconds = secondsUntilPlaying(before, asked);
    ASSERT_GE(seconds, 0);
    EXPECT_LT(seconds, 1.5);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(GameManager::Instance->startedAtOnce());
    EXPECT_LT(MovePlayer::Instance->PlayTime(), 0.1);
    // The quick start is this run's alone: a scene opened afterwards waits for its tap again.
    GameManager::dataSong = GameManager::dataSong.Clone();
    World::LoadSceneNow("GamePlay");
    ASSERT_TRUE(stepUntil(courseReady, 600));
    EXPECT_FALSE(GameManager::Instance->startedAtOnce());
}

TEST_F(Restart, FromAFallDecliningAndReplayingTakesUnderASecondAndAHalf)
{
    open(steadyChart());
    // A player who never taps goes down at the first gap.
    Input::SetSource(std::make_unique<automation::Autoplay>(true));
    ASSERT_TRUE(stepUntil([] { return PlayerJump::Instance && PlayerJump::Instance->isFalling; }, 60 * 20));
    Input::SetSource(nullptr);
    const double fellAt = Time::timeAsDouble;
    GameManager* before = GameManager::Instance;
    ASSERT_TRUE(stepUntil([] { return UIManager::Instance->uiContinue->activeInHierarchy(); }, 60 * 2));
    click(UIManager::Instance->uiContinue, "NoThanks");
    // Replay is there at once, before the score has counted up and the other buttons come.
    ASSERT_TRUE(UIManager::Instance->uiComplete->activeInHierarchy());
    GameObject* buttons = &UIManager::Instance->uiComplete->transform().Find("Buttons")->gameObject();
    EXPECT_FLOAT_EQ(buttons->GetComponent<CanvasGroup>()->alpha, 0);
    GameObject* replay = &buttons->transform().Find("Replay")->gameObject();
    EXPECT_TRUE(replay->GetComponent<CanvasGroup>()->ignoreParentGroups);
    EXPECT_FLOAT_EQ(replay->GetComponent<CanvasGroup>()->alpha, 1);
    click(UIManager::Instance->uiComplete, "Buttons/Replay");
    bool asked = false;
    ASSERT_GE(secondsUntilPlaying(before, asked), 0);
    EXPECT_FALSE(asked);
    EXPECT_LT(Time::timeAsDouble - fellAt, 1.5);
}

TEST_F(Restart, TheRKeyPlaysAgainFromPlayThePauseAndTheResult)
{
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const std::vector<Case> cases{
        {"in play", [] {}},
        {"paused", [] { GameManager::Instance->PauseGame(); }},
        {"on the result",
         [] {
             GameManager::Instance->GameOver();
             ASSERT_TRUE(stepUntil([] { return UIManager::Instance->uiComplete->activeInHierarchy(); }, 120));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startPlaying();
        c.before();
        step();
        GameManager* before = GameManager::Instance;
        Input::QueueKey(Key::R, true);
        step();
        Input::QueueKey(Key::R, false);
        bool asked = false;
        const double seconds = secondsUntilPlaying(before, asked);
        ASSERT_GE(seconds, 0);
        EXPECT_LT(seconds, 1.5);
        EXPECT_FALSE(asked);
        World::Clear();
        Tween::Clear();
    }
}

TEST_F(Restart, SpaceIsTheGamesTapOnlyWhileTheRunIsOnTop)
{
    startPlaying();
    step();
    EXPECT_TRUE(Input::SpaceIsTap());
    GameManager::Instance->PauseGame();
    step();
    EXPECT_FALSE(Input::SpaceIsTap());
    // Space on the pause panel is only a key: no finger lands on the screen.
    Input::QueueKey(Key::Space, true);
    Input::QueueSpaceFinger(true);
    step();
    EXPECT_EQ(Input::touchCount(), 0);
    Input::QueueKey(Key::Space, false);
    Input::QueueSpaceFinger(false);
    step();
    GameManager::Instance->ResumeGame();
    step();
    EXPECT_TRUE(Input::SpaceIsTap());
    Input::QueueSpaceFinger(true);
    step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, Input::SpaceFingerId);
    // A finger held when a panel comes up is still let go with the key.
    GameManager::Instance->PauseGame();
    step();
    Input::QueueSpaceFinger(false);
    step();
    step();
    EXPECT_EQ(Input::touchCount(), 0);
    World::Clear();
    step();
    EXPECT_FALSE(Input::SpaceIsTap());
}

} // namespace
