// What the game scene names as its top screen through one run: loading, the tap to start, the
// run, the pause panel, the result, and the continue offer above everything.
#include "GameSceneFixture.h"

#include "game/screens/GamePlayTopScreen.h"
#include "game/screens/UIManager.h"

using namespace gametest;

TEST_F(GameScene, TheTopScreenFollowsTheRun)
{
    open(steadyLandings());
    EXPECT_EQ(GamePlayTopScreen(), "loading");
    step();
    EXPECT_EQ(GamePlayTopScreen(), "loading");
    ASSERT_TRUE(stepUntil(courseReady, 600));
    EXPECT_EQ(GamePlayTopScreen(), "tap_to_start");

    GameManager* game = GameManager::Instance;
    game->StartGame();
    step();
    EXPECT_EQ(GamePlayTopScreen(), "game");
    game->PauseGame();
    EXPECT_EQ(GamePlayTopScreen(), "pause");
    game->ResumeGame();
    EXPECT_EQ(GamePlayTopScreen(), "game");

    // The course stays in view for the second before the result.
    game->GameOver();
    step(30);
    EXPECT_EQ(GamePlayTopScreen(), "game");
    step(40);
    EXPECT_EQ(GamePlayTopScreen(), "result");

    UIManager* ui = UIManager::Instance;
    ui->uiContinue->SetActive(true);
    EXPECT_EQ(GamePlayTopScreen(), "continue");
}
