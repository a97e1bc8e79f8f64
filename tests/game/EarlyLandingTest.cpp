// Charts whose first landing comes soon after the start: the built-in player and a finger tapping on
// every beat both finish them.
#include "GameSceneFixture.h"

#include "game/rules/RunReport.h"
#include "platform/input/ScriptedInput.h"

using namespace gametest;
using namespace platform;

namespace {

bool runOver()
{
    GameManager* game = GameManager::Instance;
    return game && (game->isComplete || game->isGameOver || game->isPause);
}

} // namespace

TEST_F(GameScene, AutoplayFinishesChartsThatLandEarly)
{
    for (int first : {300, 500, 1000, 1500, 3000}) {
        SCOPED_TRACE("first landing at " + std::to_string(first) + " ms");
        automation::ResetReport();
        open(landings(beatsFrom(first)));
        Input::SetSource(std::make_unique<automation::Autoplay>());
        ASSERT_TRUE(stepUntil(runOver, 60 * 40));
        EXPECT_TRUE(GameManager::Instance->isComplete);
        EXPECT_FALSE(PlayerJump::Instance->isDead);
        // Every landing but beat 0 is judged on the beat, those whose marker a star took and the last too.
        const int markers = static_cast<int>(PoolObject::Instance->location.size()) - 1;
        EXPECT_EQ(automation::CurrentReport().landings, markers);
        EXPECT_EQ(automation::CurrentReport().onBeat, markers);
        Input::SetSource(nullptr);
    }
}

TEST_F(GameScene, AFingerTappingOnEveryBeatFinishesChartsThatLandEarly)
{
    for (int first : {300, 500, 1000, 1500, 3000}) {
        SCOPED_TRACE("first landing at " + std::to_string(first) + " ms");
        automation::ResetReport();
        const std::vector<int> beats = beatsFrom(first);
        open(landings(beats));
        startRun();
        // The song's 0 ms on the game clock, read off the rig once it moves.
        ASSERT_TRUE(stepUntil([] { return rigZ() > 0; }, 10));
        const double songStart = Time::timeAsDouble - rigZ() / MovePlayer::Instance->_moveSpeed;
        Input::SetSource(std::make_unique<ScriptedInput>(tapsOnBeats(songStart, beats)));
        ASSERT_TRUE(stepUntil(runOver, 60 * 40));
        EXPECT_TRUE(GameManager::Instance->isComplete);
        const int markers = static_cast<int>(PoolObject::Instance->location.size()) - 1;
        EXPECT_EQ(automation::CurrentReport().landings, markers);
        EXPECT_EQ(automation::CurrentReport().onBeat, markers);
        Input::SetSource(nullptr);
    }
}
