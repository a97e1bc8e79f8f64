// Taps judged at their own time: a finger tapping on every beat lands every landing on the beat at
// any frame rate, 40 ms late it lands none on it (the window is ±30 ms), and an audio offset of
// +40 ms (a speaker heard that late) puts the same late taps back on the beat.
#include "GameSceneFixture.h"

#include "app/audio/AudioOffset.h"
#include "game/rules/RunReport.h"
#include "platform/input/ScriptedInput.h"

#include <cmath>
#include <numeric>

using namespace gametest;
using namespace platform;

namespace {

// 120 BPM: 30 landings 500 ms apart from 2 s on.
std::vector<int> beats()
{
    std::vector<int> ms{0};
    for (int i = 0; i < 30; ++i)
        ms.push_back(2000 + i * 500);
    return ms;
}

struct Case {
    int fps;
    int lateMs;   // how late the finger taps after each beat
    int offsetMs; // the player's audio offset
    bool onBeat;  // every landing on the beat (else none)
};

class TapTiming : public GameScene {
protected:
    void TearDown() override
    {
        AudioOffset::ClearOverride();
        GameScene::TearDown();
    }

    void play(const Case& c)
    {
        automation::ResetReport();
        AudioOffset::SetOverride(c.offsetMs);
        const std::vector<int> ms = beats();
        open(landings(ms));
        ASSERT_TRUE(frameUntil(c.fps, courseReady, 10));
        GameManager::Instance->StartGame();
        MovePlayer& rig = *MovePlayer::Instance;
        ASSERT_TRUE(frameUntil(
            c.fps, [&] { return rig.songClock.running(); }, 1));
        // The song's 0 on the game clock.
        const double songStart = Time::timeAsDouble - rig.songClock.Now();
        Input::SetSource(std::make_unique<ScriptedInput>(tapsOnBeats(songStart, ms, c.lateMs)));
        auto over = [] {
            GameManager* game = GameManager::Instance;
            return game && (game->isComplete || game->isGameOver || game->isPause);
        };
        ASSERT_TRUE(frameUntil(c.fps, over, 25));
        Input::SetSource(nullptr);
    }
};

} // namespace

TEST_F(TapTiming, LandingsAreJudgedAtTheTapsOwnTimeWhateverTheFrameRate)
{
    for (const Case& c : std::vector<Case>{{30, 0, 0, true},
                                           {60, 0, 0, true},
                                           {144, 0, 0, true},
                                           {30, 40, 0, false},
                                           {60, 40, 0, false},
                                           {144, 40, 0, false},
                                           {30, 40, 40, true},
                                           {144, 40, 40, true},
                                           {60, -40, -40, true}}) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps, taps " + std::to_string(c.lateMs) + " ms late, offset " +
                     std::to_string(c.offsetMs) + " ms");
        play(c);
        const automation::RunReport& r = automation::CurrentReport();
        EXPECT_TRUE(GameManager::Instance->isComplete);
        // Every landing but beat 0 is judged, those whose marker a star took and the last one too.
        const int markers = static_cast<int>(PoolObject::Instance->location.size()) - 1;
        EXPECT_EQ(r.landings, markers);
        EXPECT_EQ(r.onBeat, c.onBeat ? markers : 0);
        // Each landing's error is the tap's own lateness less the offset, not a frame's worth of it.
        ASSERT_EQ(static_cast<int>(r.judgementMs().size()), r.landings);
        const double expected = c.lateMs - c.offsetMs;
        for (double e : r.judgementMs())
            EXPECT_NEAR(e, expected, 0.5);
        EXPECT_NEAR(r.judgementMeanMs(), expected, 0.5);
        EXPECT_LT(r.judgementSpreadMs(), 0.5);
    }
}
