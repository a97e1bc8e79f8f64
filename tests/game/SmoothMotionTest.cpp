// The run drawn between the steps: while the piece runs straight, the piece and the camera are drawn
// the same distance further every frame at 144, 50 and 165 fps, exactly where a step left them at
// 60 and 120 fps, and what jumps (a tile recycled far ahead, the continue's rebuild) is drawn at
// once at its new place, not slid there.
#include "GameSceneFixture.h"

#include "game/camera/FollowPlayer.h"
#include "platform/core/InterpolatedTransform.h"

#include <vector>

using namespace gametest;
using namespace platform;

namespace {

struct Drawn {
    Vector3 piece;
    Vector3 camera;
};

class SmoothMotion : public GameScene {
protected:
    void TearDown() override
    {
        App::SetFrameHook({});
        GameScene::TearDown();
    }

    static void clearScene()
    {
        World::Clear();
        Tween::Clear();
        Physics::Clear();
    }

    static Drawn drawn()
    {
        const InterpolatedTransform::DrawScope scope;
        return {PlayerJump::Instance->transform().position(), FollowPlayer::Instance->transform().position()};
    }

    // The first landing at 4 s: the piece runs straight on the start tile until then.
    void startAt(int fps)
    {
        std::vector<int> ms{0};
        for (int i = 0; i < 16; ++i)
            ms.push_back(4000 + i * 500);
        open(landings(ms));
        ASSERT_TRUE(frameUntil(fps, courseReady, 10));
        GameManager::Instance->StartGame();
        MovePlayer& rig = *MovePlayer::Instance;
        // The camera's opening move has ended by 1.2 s.
        ASSERT_TRUE(frameUntil(
            fps, [&] { return rig.songClock.running() && rig.songClock.Now() >= 1.2; }, 3));
    }
};

} // namespace

TEST_F(SmoothMotion, AStraightRunIsDrawnEvenlyAtFrameRatesBetweenTheSteps)
{
    for (int fps : {144, 50, 165}) {
        SCOPED_TRACE(fps);
        startAt(fps);
        std::vector<Drawn> frames;
        for (int i = 0; i < fps; ++i) {
            App::Frame(1.0 / fps);
            frames.push_back(drawn());
        }
        const float pace = MovePlayer::Instance->_moveSpeed / fps;
        for (size_t i = 1; i < frames.size(); ++i) {
            EXPECT_NEAR(frames[i].piece.z - frames[i - 1].piece.z, pace, 1e-3f) << "frame " << i;
            EXPECT_NEAR(frames[i].camera.z - frames[i - 1].camera.z, pace, 1e-3f) << "frame " << i;
            EXPECT_FLOAT_EQ(frames[i].piece.x, frames[0].piece.x);
        }
        clearScene();
    }
}

TEST_F(SmoothMotion, FramesOfWholeStepsDrawAStepsOwnState)
{
    for (int fps : {60, 120}) {
        SCOPED_TRACE(fps);
        startAt(fps);
        // Frames start on a step boundary, as the main loop's first one does, whatever ran before.
        App::Frame((1 - InterpolatedTransform::Fraction()) * Time::fixedDeltaTime);
        std::vector<Drawn> steps;
        App::SetFrameHook([&] {
            steps.push_back({PlayerJump::Instance->transform().position(),
                             FollowPlayer::Instance->transform().position()});
        });
        App::Frame(1.0 / fps);
        for (int i = 0; i < fps / 2; ++i) {
            App::Frame(1.0 / fps);
            // The state the step before the frame's last one left: a step's own, never a blend.
            const Drawn d = drawn();
            const Drawn& step = steps[steps.size() - 2];
            EXPECT_NEAR(glm::length(d.piece - step.piece), 0, 1e-5f) << "frame " << i;
            EXPECT_NEAR(glm::length(d.camera - step.camera), 0, 1e-5f) << "frame " << i;
        }
        App::SetFrameHook({});
        clearScene();
    }
}

TEST_F(SmoothMotion, TheContinuePutsThePieceBackAtOnce)
{
    startAt(144);
    GameManager* game = GameManager::Instance;
    PlayerJump* piece = PlayerJump::Instance;
    game->PauseGame();
    piece->isDead = true;
    // Fallen below its tile for a few steps, as the fall leaves it.
    piece->transform().localPosition.y = -0.6f;
    App::Frame(1.0 / 120);
    App::Frame(1.0 / 120);
    ASSERT_FLOAT_EQ(drawn().piece.y, piece->transform().position().y);
    piece->BombHit(true);
    game->SaveMe();
    ASSERT_GT(piece->transform().localPosition.y, 0);
    EXPECT_EQ(drawn().piece, piece->transform().position());
    for (int i = 0; i < 3; ++i) {
        App::Frame(1.0 / 144);
        EXPECT_EQ(drawn().piece, piece->transform().position()) << "frame " << i;
    }
}

TEST_F(SmoothMotion, RecycledTilesAreDrawnAtTheirNewPlace)
{
    open(steadyLandings(40));
    Input::SetSource(std::make_unique<automation::Autoplay>());
    ASSERT_TRUE(frameUntil(144, courseReady, 10));
    GameManager::Instance->StartGame();
    PoolObject* pool = PoolObject::Instance;
    std::vector<float> lastZ;
    int recycled = 0;
    float farthest = 0; // the farthest anything is drawn from where its step put it
    for (int i = 0; i < 144 * 8; ++i) {
        App::Frame(1.0 / 144);
        std::vector<Vector3> step, drawnAt;
        for (auto& t : pool->tiles)
            step.push_back(t ? t->transform().position() : Vector3(0));
        step.push_back(PlayerJump::Instance->transform().position());
        {
            const InterpolatedTransform::DrawScope scope;
            for (auto& t : pool->tiles)
                drawnAt.push_back(t ? t->transform().position() : Vector3(0));
            drawnAt.push_back(PlayerJump::Instance->transform().position());
        }
        for (size_t k = 0; k < step.size(); ++k)
            farthest = std::max(farthest, glm::length(drawnAt[k] - step[k]));
        for (size_t k = 0; k < lastZ.size() && k + 1 < step.size(); ++k)
            if (step[k].z - lastZ[k] > 20)
                ++recycled;
        lastZ.clear();
        for (const Vector3& p : step)
            lastZ.push_back(p.z);
    }
    EXPECT_GT(recycled, 3);
    // A step of the fastest tween (a tile's rise) is well under a unit; a recycle is tens of units.
    EXPECT_LT(farthest, 1.0f);
}
