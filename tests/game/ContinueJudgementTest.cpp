// After a missed landing and a continue the judging follows the rebuilt course: the landing missed
// is judged once, and a player tapping on the beat from there finishes with every later landing
// on the beat.
#include "GameSceneFixture.h"

#include "game/rules/RunReport.h"
#include "game/screens/UIManager.h"

using namespace gametest;
using namespace platform;

TEST_F(GameScene, AfterAMissAndAContinueTheRestIsJudgedOnTheBeat)
{
    automation::ResetReport();
    open(steadyLandings());
    Input::SetSource(std::make_unique<automation::Autoplay>());
    startRun();
    PoolObject* pool = PoolObject::Instance;
    GameManager* game = GameManager::Instance;
    // The finger stops before landing 6: no tap comes in its window.
    ASSERT_TRUE(stepUntil([&] { return rigZ() >= pool->location[5] + 2; }, 60 * 10));
    Input::SetSource(nullptr);
    ASSERT_TRUE(stepUntil([&] { return game->isPause; }, 60 * 3));
    const automation::RunReport& r = automation::CurrentReport();
    EXPECT_EQ(r.judgements.miss, 1);
    EXPECT_EQ(r.falls, 1);
    const int perfectBefore = r.judgements.perfect;

    UIManager::Instance->HideUIContinue();
    game->SaveMe();
    Input::SetSource(std::make_unique<automation::Autoplay>());
    ASSERT_TRUE(stepUntil([&] { return game->isComplete || game->isGameOver; }, 60 * 40));
    EXPECT_TRUE(game->isComplete);
    EXPECT_EQ(r.judgements.miss, 1);
    EXPECT_EQ(r.judgements.good, 0);
    EXPECT_EQ(r.falls, 1);
    // The landing missed is not judged again; the one the piece restarts on is its own hop.
    const int landings = static_cast<int>(pool->location.size()) - 1;
    EXPECT_GT(r.judgements.perfect, perfectBefore);
    EXPECT_LE(r.judgements.judged(), landings);
    EXPECT_GE(r.judgements.judged(), landings - 2);
}
