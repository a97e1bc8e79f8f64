// The run: the loading bar, start, pause, the end of the course, falls, bombs, the camera's poses
// and the course rebuilt around the piece for a continue.
#include "GameSceneFixture.h"

#include "game/camera/FollowPlayer.h"
#include "game/run/StarDiamondActive.h"
#include "game/screens/UIManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <set>

using namespace gametest;
using namespace platform;

namespace {

std::vector<ChartBeat> steadyChart(int count = 40, int gap = 500)
{
    std::vector<int> ms{0};
    for (int i = 1; i < count; ++i)
        ms.push_back(2000 + (i - 1) * gap);
    return landings(ms);
}

} // namespace

TEST_F(GameScene, ProgressShowsWholePercentAndFillsTheBar)
{
    open(steadyChart());
    step();
    GameManager* game = GameManager::Instance;
    ASSERT_TRUE(game->percentText);
    ASSERT_TRUE(game->barLoading);
    game->OnDownloadReport({{"percent", "37.8"}});
    EXPECT_EQ(game->percentText->text, "37%");
    EXPECT_FLOAT_EQ(game->barLoading->value(), 0.378f);
    ASSERT_TRUE(stepUntil(courseReady, 600));
    EXPECT_EQ(game->percentText->text, "100%");
    EXPECT_FALSE(game->_loading->activeSelf());
    EXPECT_TRUE(game->_displayGame->activeSelf());
}

TEST_F(GameScene, CompleteThenGameOverIsIgnored)
{
    open(steadyChart());
    startRun();
    GameManager* game = GameManager::Instance;
    // Without music playing here, the check below that it was not stopped would mean nothing.
    ASSERT_TRUE(game->audioSource->isPlaying());
    game->CompleteGame();
    // The first ending wins: after CompleteGame this call has to leave the flags, the music and
    // the rig's playgame as they are.
    game->GameOver();
    EXPECT_TRUE(game->isComplete);
    EXPECT_FALSE(game->isGameOver);
    EXPECT_TRUE(game->audioSource->isPlaying()); // the music was not stopped
    EXPECT_TRUE(MovePlayer::Instance->playgame);
}

TEST_F(GameScene, PauseBeforeTheStartMovesNothing)
{
    open(steadyChart());
    ASSERT_TRUE(stepUntil(courseReady, 600));
    GameManager* game = GameManager::Instance;
    game->PauseGame();
    EXPECT_TRUE(game->isPause);
    step(10);
    EXPECT_FLOAT_EQ(rigZ(), 0);
    EXPECT_FALSE(game->audioSource->isPlaying());
    // Resuming lifts the pause but must not start a run that had not begun, so the rig is still at
    // 0 ten steps later.
    game->ResumeGame();
    EXPECT_FALSE(game->isPause);
    step(10);
    EXPECT_FLOAT_EQ(rigZ(), 0);
}

TEST_F(GameScene, PauseAndResumeKeepTheRigWithTheSong)
{
    open(steadyChart());
    // Autoplay makes the landings, so that no fall ends the run during the steps before and after
    // the pause.
    Input::SetSource(std::make_unique<automation::Autoplay>());
    startRun();
    GameManager* game = GameManager::Instance;
    step(90);
    game->PauseGame();
    // Both readings are taken after the pause; the rig and the song have to stand at exactly these
    // values for 60 steps.
    const float z = rigZ();
    const double song = game->audioSource->time();
    step(60);
    EXPECT_FLOAT_EQ(rigZ(), z);
    EXPECT_DOUBLE_EQ(game->audioSource->time(), song);
    game->ResumeGame();
    step(60);
    // Dividing the rig's distance by its speed gives seconds of the song, which makes the two
    // comparable. They may differ by at most a sixtieth of a second, so time spent paused must not
    // be added to either.
    EXPECT_NEAR(rigZ() / MovePlayer::Instance->_moveSpeed, game->audioSource->time(), 1.0 / 60.0)
        << "rig " << rigZ() << " song " << game->audioSource->time();
}

TEST_F(GameScene, AFallBelowMinusOneWaitsWhilePaused)
{
    open(steadyChart());
    startRun();
    GameManager* game = GameManager::Instance;
    PlayerJump* piece = PlayerJump::Instance;
    step(30);
    game->PauseGame();
    // Set by hand to well under the limit, so the piece counts as fallen from the first step that
    // checks it. Thirty paused steps must not, and two steps after the resume are enough.
    piece->transform().localPosition.y = -2;
    step(30);
    EXPECT_FALSE(piece->isDead);
    game->ResumeGame();
    step(2);
    EXPECT_TRUE(piece->isDead);
    // A fall before the third star offers the continue; the run is not over yet.
    EXPECT_TRUE(UIManager::Instance->uiContinue->activeInHierarchy());
    EXPECT_FALSE(game->isGameOver);
}

TEST_F(GameScene, WithheldInputFallsAtTheFirstGap)
{
    open(steadyChart());
    Input::SetSource(std::make_unique<automation::Autoplay>(true));
    ASSERT_TRUE(
        stepUntil([] { return GameManager::Instance && GameManager::Instance->isGameOver; }, 60 * 20));
    PoolObject* pool = PoolObject::Instance;
    // The start tile ends 3 units past landing 1; the piece goes down just after it.
    EXPECT_GT(rigZ(), static_cast<float>(pool->location[1]) + 3);
    EXPECT_LT(rigZ(), static_cast<float>(pool->location[2]));
    EXPECT_TRUE(PlayerJump::Instance->isDead);
    EXPECT_TRUE(PlayerJump::Instance->isFalling);
}

TEST_F(GameScene, ABombKillsThePiece)
{
    open(steadyChart());
    Input::SetSource(std::make_unique<automation::Autoplay>());
    startRun();
    ASSERT_TRUE(stepUntil([] { return PlayerJump::Instance->isControl; }, 200));
    PoolObject* pool = PoolObject::Instance;
    // Arm the bomb of a tile ahead and put it where the piece is about to pass.
    GameObject* tile = pool->tiles[1].get();
    GameObject& bomb = tile->transform().GetChild(4)->gameObject();
    bomb.SetActive(true);
    const Vector3 piece = PlayerJump::Instance->transform().position();
    bomb.transform().SetPosition({piece.x, piece.y, piece.z + 0.5f});
    ASSERT_TRUE(stepUntil([] { return PlayerJump::Instance->isDead; }, 30));
    EXPECT_TRUE(PlayerJump::Instance->isBoom);
    EXPECT_FALSE(PlayerJump::Instance->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_TRUE(PlayerJump::Instance->transform().GetChild(2)->gameObject().activeSelf());
}

TEST_F(GameScene, EachCameraPoseOncePerGroupOfThree)
{
    open(steadyChart());
    step();
    FollowPlayer* camera = FollowPlayer::Instance;
    ASSERT_EQ(camera->camPos.size(), 3u);
    for (int group = 0; group < 3; ++group) {
        std::set<int> used;
        for (int i = 0; i < 3; ++i) {
            // The value field is a place in numList, and numList holds indexes into camPos. The
            // pose is read before CameraEffect, which moves on to the next place.
            const int pose = camera->numList[camera->value];
            used.insert(pose);
            camera->CameraEffect();
            // Long enough for the camera's move to end, since the position is compared with the
            // pose itself.
            step(60 * 6);
            const Vector3 at = camera->transform().localPosition;
            EXPECT_NEAR(glm::length(at - camera->camPos[pose]), 0, 1e-3);
        }
        // Three different poses mean none came twice, and the place is back at 0, ready for the
        // next group. Running three groups shows that the wrap holds more than once.
        EXPECT_EQ(used.size(), 3u);
        EXPECT_EQ(camera->value, 0);
    }
}

TEST_F(GameScene, ContinueRebuildPutsTheNextTileEightUnitsBehind)
{
    open(steadyChart());
    Input::SetSource(std::make_unique<automation::Autoplay>());
    startRun();
    PoolObject* pool = PoolObject::Instance;
    GameManager* game = GameManager::Instance;
    PlayerJump* piece = PlayerJump::Instance;
    // Half way along the tile of landing 4.
    ASSERT_TRUE(stepUntil([&] { return rigZ() >= pool->location[4] + 5; }, 60 * 10));
    Input::SetSource(nullptr);
    GameObject* next = nullptr;
    for (auto& t : pool->tiles)
        if (t && t->transform().position().z == static_cast<float>(pool->location[5]) + 1)
            next = t.get();
    ASSERT_NE(next, nullptr);
    const float markerZ = next->transform().GetChild(1)->position().z;
    const float capZ = next->transform().GetChild(0)->GetChild(0)->position().z;
    game->PauseGame();
    piece->isDead = true;
    step();
    EXPECT_EQ(pool->index, 4);
    game->SaveMe();
    step();
    const float z = rigZ();
    EXPECT_FLOAT_EQ(next->transform().position().z, z - 8);
    // The marker stays on its beat and the bar still ends where it did.
    EXPECT_FLOAT_EQ(next->transform().GetChild(1)->position().z, markerZ);
    EXPECT_NEAR(next->transform().GetChild(0)->GetChild(0)->position().z, capZ, 1e-3);
    EXPECT_FLOAT_EQ(piece->transform().position().x, next->transform().position().x);
    EXPECT_FALSE(piece->isDead);
    // The next tap takes the run back a few counts: the rig stands behind where it stopped, the same
    // tile reaching back under it with its marker still on the beat, and moves on from there.
    game->StartGame();
    EXPECT_FALSE(game->isPause);
    const float back = rigZ();
    EXPECT_LT(back, z);
    EXPECT_FLOAT_EQ(next->transform().position().z, back - 8);
    EXPECT_FLOAT_EQ(next->transform().GetChild(1)->position().z, markerZ);
    EXPECT_NEAR(next->transform().GetChild(0)->GetChild(0)->position().z, capZ, 1e-3);
    step(5);
    EXPECT_GT(rigZ(), back);
}
