// Tweens on scene objects stepped frame by frame: endpoints, curves, loops, delays, pausing,
// stopping, the clock they follow and what happens when their object goes away.
#include "platform/tween/Tween.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace platform;

namespace {

// Plays one engine frame by hand: the clock moves first, so all that follows sees the new time,
// tweens come after updates and routines but before late updates, and destroyed objects are
// flushed last. An object destroyed between two frames is therefore still there for the next tween
// update.
void frame(double seconds = 1.0 / 60.0)
{
    Time::Advance(seconds);
    World::RunStart();
    World::RunUpdate();
    Routines::RunFrame();
    Tween::UpdateAll();
    World::RunLateUpdate();
    World::FlushDestroyed();
}

// Steps of the default 1/60 s, so frames(30) covers half a second.
void frames(int n)
{
    for (int i = 0; i < n; ++i)
        frame();
}

// obj is created by its member initializer, so it exists before SetUp resets the clock and before
// any test body runs.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Time::Reset();
        Time::maximumDeltaTime = 10; // the tests take steps of up to a second
    }
    void TearDown() override
    {
        // Tweens go before the objects they point at. Their callbacks hold references to locals of
        // a test body that has already returned, so none may run from here on.
        Tween::Clear();
        World::Clear();
    }
    GameObject* obj = GameObject::Create("Tile");
};

// Four steps of 0.25 s over a one second tween. The end is compared with EXPECT_EQ because the
// last step has to write the target itself, not a value interpolated close to it.
TEST_F(TweenTest, MoveReachesItsTargetExactlyOnceAtTheEnd)
{
    int completions = 0;
    Tween t = Tween::MoveZ(obj, 100.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    frame(0.25);
    EXPECT_NEAR(obj->transform().position().z, 25.f, 1e-3);
    frame(0.25);
    EXPECT_NEAR(obj->transform().position().z, 50.f, 1e-3);
    EXPECT_TRUE(t.IsRunning());
    frame(0.25);
    frame(0.25);
    EXPECT_EQ(obj->transform().position().z, 100.f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_FALSE(Tween::IsTweening(obj));
    // A further frame after the end shows that a finished tween is not updated or completed again.
    frame(0.25);
    EXPECT_EQ(completions, 1);
}

// Both tweens run on the same localPosition. At half time x is 1 + (5 - 1) / 2 = 3 and y is 2 +
// (10 - 2) / 2 = 6. If either wrote the whole vector, it would undo the other's axis or disturb z.
TEST_F(TweenTest, OneAxisMovesWriteOnlyTheirAxisSoTheyCombine)
{
    obj->transform().localPosition = Vector3(1, 2, 3);
    Tween::MoveLocalX(obj, 5.f, 0.5f).SetEase(Ease::Linear);
    Tween::MoveLocalY(obj, 10.f, 0.5f).SetEase(Ease::Linear);
    frame(0.25);
    EXPECT_NEAR(obj->transform().localPosition.x, 3.f, 1e-4);
    EXPECT_NEAR(obj->transform().localPosition.y, 6.f, 1e-4);
    EXPECT_EQ(obj->transform().localPosition.z, 3.f);
    frame(0.25);
    EXPECT_EQ(obj->transform().localPosition, Vector3(5, 10, 3));
}

TEST_F(TweenTest, WorldMovesFollowTheParent)
{
    GameObject* rig = GameObject::Create("Rig");
    rig->transform().localPosition = Vector3(0, 0, 10);
    // With false the local position is kept, so obj lands on the rig at world z 10 rather than
    // staying at the origin.
    obj->transform().SetParent(&rig->transform(), false);
    Tween::Move(obj, Vector3(4, 0, 20), 0.5f).SetEase(Ease::Linear);
    frames(30);
    EXPECT_NEAR(obj->transform().position().x, 4.f, 1e-4);
    EXPECT_NEAR(obj->transform().position().z, 20.f, 1e-4);
    // The target was given in world space: 20 less the rig's own 10 leaves 10 locally.
    EXPECT_NEAR(obj->transform().localPosition.z, 10.f, 1e-4);
}

// Neither curve nor duration is given. Half way, 10 * (1 - 2^-5) = 9.6875 pins down both, since
// another duration would put this frame elsewhere on the curve.
TEST_F(TweenTest, DefaultIsEaseOutExpoOverOneSecond)
{
    Tween::MoveX(obj, 10.f);
    frame(0.5);
    EXPECT_NEAR(obj->transform().position().x, 10.f * (1 - std::pow(2.f, -5.f)), 1e-4);
    frame(0.5);
    EXPECT_EQ(obj->transform().position().x, 10.f);
}

TEST_F(TweenTest, EveryCurveDrivesAValueTweenAtHalfTime)
{
    const Ease all[] = {Ease::Linear,     Ease::InQuad,     Ease::OutQuad,    Ease::InOutQuad,
                        Ease::InCubic,    Ease::OutCubic,   Ease::InOutCubic, Ease::InQuart,
                        Ease::OutQuart,   Ease::InOutQuart, Ease::InQuint,    Ease::OutQuint,
                        Ease::InOutQuint, Ease::InSine,     Ease::OutSine,    Ease::InOutSine,
                        Ease::InExpo,     Ease::OutExpo,    Ease::InOutExpo,  Ease::InCirc,
                        Ease::OutCirc,    Ease::InOutCirc,  Ease::InBack,     Ease::OutBack,
                        Ease::InOutBack,  Ease::InElastic,  Ease::OutElastic, Ease::InOutElastic,
                        Ease::InBounce,   Ease::OutBounce,  Ease::InOutBounce};
    // The filler -99 lies far from any expected value, so a callback that never ran shows up. The
    // vector has its full size from the start because the callbacks write into it by reference,
    // each with its own copy of i.
    std::vector<float> seen(std::size(all), -99.f);
    for (size_t i = 0; i < std::size(all); ++i)
        Tween::Value(nullptr, 10.f, 20.f, 2.f, [&, i](float v) { seen[i] = v; }).SetEase(all[i]);
    frame(1.0);
    for (size_t i = 0; i < std::size(all); ++i)
        EXPECT_NEAR(seen[i], 10.f + 10.f * EaseValue(all[i], 0.5f), 1e-4) << "curve " << i;
}

// The count is in single plays, not round trips: 4 plays of 0.5 s are eight steps of 0.25 s, up,
// down, up and down. An even count ends at the starting scale, and completion comes once, after
// the last play.
TEST_F(TweenTest, PingPongGoesThereAndBackForTheGivenPlays)
{
    int completions = 0;
    Tween::ScaleX(obj, 2.f, 0.5f).SetEase(Ease::Linear).SetLoopPingPong(4).OnComplete([&] { ++completions; });
    const float expected[] = {1.5f, 2.f, 1.5f, 1.f, 1.5f, 2.f, 1.5f, 1.f};
    for (float e : expected) {
        frame(0.25);
        EXPECT_NEAR(obj->transform().localScale.x, e, 1e-4);
    }
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(Tween::IsTweening(obj));
}

TEST_F(TweenTest, EndlessPingPongNeverCompletesAndRestartLoopsJumpBack)
{
    GameObject* other = GameObject::Create("Pulse");
    bool completed = false;
    Tween::Scale(obj, Vector3(1.2f, 1.2f, 1), 0.7f).SetEase(Ease::InQuad).SetLoopPingPong().OnComplete([&] {
        completed = true;
    });
    // Two plays of one second. At 1.5 s the tween is half way through the second, so x is 5. The 1
    // s step crosses the loop boundary, and the time left over has to carry into the next play.
    Tween::MoveX(other, 10.f, 1.f).SetEase(Ease::Linear).SetLoops(2, LoopType::Restart);
    frame(0.5);
    frame(1.0);
    EXPECT_NEAR(other->transform().position().x, 5.f, 1e-3);
    // Ten more seconds: the restart tween runs out and rests at 10, while the ping-pong without a
    // count is still going.
    for (int i = 0; i < 600; ++i)
        frame();
    EXPECT_FALSE(completed);
    EXPECT_TRUE(Tween::IsTweening(obj));
    EXPECT_EQ(other->transform().position().x, 10.f);
    // InQuad does not overshoot, so the scale stays between its two ends whichever way the current
    // play runs.
    EXPECT_GE(obj->transform().localScale.x, 1.f);
    EXPECT_LE(obj->transform().localScale.x, 1.2f + 1e-5f);
}

// The start value must be read when the delay is over, not when the tween is made. Read early, y
// would start from 0, equal the target and never show the move from -6.
TEST_F(TweenTest, DelayWaitsAndTheStartIsReadWhenTheTweenBegins)
{
    int starts = 0;
    Tween::MoveLocalY(obj, 0.f, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++starts; });
    frame(0.25);
    EXPECT_EQ(starts, 0);
    obj->transform().localPosition.y = -6; // moved while the tween waits
    // The delay is used up exactly here: OnStart fires and -6 is taken as the start, with no time
    // left over to move yet.
    frame(0.25);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(obj->transform().localPosition.y, -6.f);
    frame(0.25);
    EXPECT_NEAR(obj->transform().localPosition.y, -3.f, 1e-4);
    frame(0.25);
    EXPECT_EQ(obj->transform().localPosition.y, 0.f);
    EXPECT_EQ(starts, 1);
}

// UpdateAll is called again without advancing the clock, so the last frame's delta is still in
// force. Were the new tween to use it, x would already be 10 / 60, about 0.17, for time that
// passed before the tween existed.
TEST_F(TweenTest, ATweenMadeDuringAFrameFirstMovesOnTheNext)
{
    frame();
    Tween::MoveX(obj, 10.f, 1.f).SetEase(Ease::Linear);
    Tween::UpdateAll(); // the same frame: nothing yet
    EXPECT_EQ(obj->transform().position().x, 0.f);
    frame(0.5);
    EXPECT_NEAR(obj->transform().position().x, 5.f, 1e-4);
}

TEST_F(TweenTest, PauseAndResumePerObjectAndPerHandle)
{
    GameObject* cam = GameObject::Create("Camera");
    Tween rig = Tween::MoveZ(obj, 10.f, 1.f).SetEase(Ease::Linear);
    Tween::MoveZ(cam, 10.f, 1.f).SetEase(Ease::Linear);
    frame(0.5);
    // Pausing by object returns how many tweens it reached; the camera's tween is left alone.
    EXPECT_EQ(Tween::Pause(obj), 1);
    EXPECT_TRUE(rig.IsPaused());
    // A handle rebuilt from the id acts on the same tween as rig. The pause comes last, so the
    // tween is held for the next two frames.
    Tween::FromId(rig.id()).Resume();
    rig.Pause();
    frame(0.25);
    frame(0.25);
    EXPECT_NEAR(obj->transform().position().z, 5.f, 1e-4);
    EXPECT_EQ(cam->transform().position().z, 10.f);
    EXPECT_TRUE(Tween::IsTweening(obj)); // paused still counts
    // Time spent paused is not made up: the move goes on from 5 and needs its remaining half
    // second.
    EXPECT_EQ(Tween::Resume(obj), 1);
    frame(0.25);
    EXPECT_NEAR(obj->transform().position().z, 7.5f, 1e-4);
    frame(0.25);
    EXPECT_EQ(obj->transform().position().z, 10.f);
}

// Value tweens that name obj as their owner are cancelled with its transform tweens, hence the
// count of 2. Values stay where the last update left them, neither at the end nor back at the
// start, and the single completion belongs to the other object.
TEST_F(TweenTest, CancelPerObjectStopsItsTweensAndValueTweensWithoutCompleting)
{
    GameObject* other = GameObject::Create("Other");
    int completions = 0;
    float last = -1;
    Tween::ScaleY(obj, 3.f, 1.f).OnComplete([&] { ++completions; });
    Tween::Value(obj, 0.f, 100.f, 1.f, [&](float v) { last = v; }).OnComplete([&] { ++completions; });
    Tween::MoveY(other, 1.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    frame(0.5);
    const float scaleThen = obj->transform().localScale.y;
    const float valueThen = last;
    EXPECT_EQ(Tween::Cancel(obj), 2);
    EXPECT_FALSE(Tween::IsTweening(obj));
    EXPECT_TRUE(Tween::IsTweening(other));
    frame(0.5);
    frame(0.5);
    EXPECT_EQ(obj->transform().localScale.y, scaleThen);
    EXPECT_EQ(last, valueThen);
    EXPECT_EQ(other->transform().position().y, 1.f);
    EXPECT_EQ(completions, 1);
}

// Both tweens share an owner, so the name alone has to tell them apart. The cancel comes before
// the first frame, which is why the callback must not have run at all.
TEST_F(TweenTest, NamedValueTweensCanBeFoundAndStopped)
{
    int steps = 0;
    Tween::Value(obj, 0.3f, 0.f, 0.5f, [&](float) { ++steps; }).SetName("delay1");
    Tween::Value(obj, 1.f, 0.f, 0.2f, [&](float) {}).SetName("delay2");
    EXPECT_TRUE(Tween::IsTweening("delay1"));
    EXPECT_EQ(Tween::Cancel("delay1"), 1);
    EXPECT_FALSE(Tween::IsTweening("delay1"));
    EXPECT_TRUE(Tween::IsTweening("delay2"));
    frame();
    EXPECT_EQ(steps, 0);
}

// Both clocks get the same real step. At scale 0 the first tween stands still while the second
// covers 0.5 s. At scale 2 a real 0.25 s counts as 0.5 s for the first, reaching 5, and as 0.25 s
// for the second, reaching 7.5.
TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensButNotUnscaledOnes)
{
    GameObject* ui = GameObject::Create("Panel");
    Tween::MoveX(obj, 10.f, 1.f).SetEase(Ease::Linear);
    Tween::MoveX(ui, 10.f, 1.f).SetEase(Ease::Linear).SetIgnoreTimeScale();
    Time::timeScale = 0;
    frame(0.5);
    EXPECT_EQ(obj->transform().position().x, 0.f);
    EXPECT_NEAR(ui->transform().position().x, 5.f, 1e-4);
    Time::timeScale = 2;
    frame(0.25);
    EXPECT_NEAR(obj->transform().position().x, 5.f, 1e-4);
    EXPECT_NEAR(ui->transform().position().x, 7.5f, 1e-4);
}

// Objects are flushed at the end of a frame, after the tweens, so one more value update after
// Destroy is allowed for. The frames that follow go well past the one second duration: a tween
// that outlived its target would complete there.
TEST_F(TweenTest, ADestroyedTargetEndsItsTweensSilently)
{
    int completions = 0;
    int updates = 0;
    Tween t = Tween::MoveZ(obj, 10.f, 1.f).OnComplete([&] { ++completions; });
    Tween::Value(obj, 0.f, 1.f, 1.f, [&](float) { ++updates; }).OnComplete([&] { ++completions; });
    frame(0.25);
    const int updatesBefore = updates;
    GameObject::Destroy(obj);
    frame(0.25); // still there during this frame, gone at its end
    frame(0.25);
    frame(1.0);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(Tween::Count(), 0);
    EXPECT_LE(updates, updatesBefore + 1);
}

// The frames while inactive add up to a full second, enough to finish the move if they counted.
// Instead x stays at 5 and the last half second is played after reactivation.
TEST_F(TweenTest, AnInactiveTargetHoldsItsTweenUntilActiveAgain)
{
    Tween::MoveX(obj, 10.f, 1.f).SetEase(Ease::Linear);
    frame(0.5);
    obj->SetActive(false);
    frame(0.5);
    frame(0.5);
    EXPECT_NEAR(obj->transform().position().x, 5.f, 1e-4);
    obj->SetActive(true);
    frame(0.5);
    EXPECT_EQ(obj->transform().position().x, 10.f);
}

// A punch adds an offset to the position rather than setting it, which lets a move run on another
// axis at the same time. The start of (2, 0, 7) makes any loss of x or z visible.
TEST_F(TweenTest, PunchSpringsBackToRestAndRidesOnAMove)
{
    obj->transform().localPosition = Vector3(2, 0, 7);
    Tween::PunchPosition(obj, Vector3(0, -0.8f, 0), 0.5f);
    Tween::MoveX(obj, -2.f, 0.5f).SetEase(Ease::Linear);
    float lowest = 0, highest = 0;
    // 29 frames of 1/60 s are about 0.483 s, so the punch is still running at each check.
    // Time::time is the tween's own age here because the clock was reset just before the test.
    for (int i = 1; i <= 29; ++i) {
        frame();
        const float y = obj->transform().localPosition.y;
        // Additive, so y is exactly the punch offset of the time so far.
        EXPECT_NEAR(y, -0.8f * PunchValue(std::min(1.f, Time::time / 0.5f)), 1e-4) << "frame " << i;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    // The 30th frame reaches 0.5 s give or take rounding, and one more makes sure both tweens have
    // ended.
    frame();
    frame();
    // The largest kick falls on frame 2, at 0.0667 of the duration: -0.8 * 0.62 is about -0.5.
    EXPECT_LT(lowest, -0.4f);  // the first kick goes the punch's way
    EXPECT_GT(highest, 0.05f); // and swings past rest
    EXPECT_NEAR(obj->transform().localPosition.y, 0.f, 1e-5);
    EXPECT_EQ(obj->transform().localPosition.x, -2.f);
    EXPECT_EQ(obj->transform().localPosition.z, 7.f);
}

// A quarter of the way in, the curve is about -0.15, so x is near 0.92 and clearly off its start.
// The 30 frames after that outlast the remaining 0.3 s, and both properties must be back at the
// values they had before, not at zero or one.
TEST_F(TweenTest, PunchScaleAndRotationReturnToTheirStart)
{
    obj->transform().localScale = Vector3(1, 2, 1);
    obj->transform().SetLocalEulerAngles(Vector3(0, 0, 30));
    Tween::PunchScale(obj, Vector3(0.5f, 0.5f, 0), 0.4f);
    Tween::PunchRotation(obj, Vector3(0, 0, 20), 0.4f);
    frame(0.1);
    EXPECT_NE(obj->transform().localScale.x, 1.f);
    frames(30);
    EXPECT_NEAR(obj->transform().localScale.x, 1.f, 1e-5);
    EXPECT_NEAR(obj->transform().localScale.y, 2.f, 1e-5);
    EXPECT_NEAR(obj->transform().localEulerAngles().z, 30.f, 1e-3);
}

// The start scale is applied by the call itself, before any frame, so the object is not shown at
// its own size first. The scale it had at that moment becomes the target: from 5 to 1, half way is
// 3.
TEST_F(TweenTest, ScaleFromStartsBigAtOnceAndEndsAtTheOwnScale)
{
    obj->transform().localScale = Vector3(1, 1, 0.5f);
    Tween::ScaleFrom(obj, Vector3(5, 5, 0.5f), 0.2f).SetEase(Ease::Linear);
    EXPECT_EQ(obj->transform().localScale, Vector3(5, 5, 0.5f));
    frame(0.1);
    EXPECT_NEAR(obj->transform().localScale.x, 3.f, 1e-4);
    frame(0.1);
    EXPECT_EQ(obj->transform().localScale, Vector3(1, 1, 0.5f));
}

// From 350 to 10 the short way is 20 degrees up through 360; the long way would pass 180 at half
// time.
TEST_F(TweenTest, RotationsTakeTheShortWayRound)
{
    obj->transform().SetLocalEulerAngles(Vector3(0, 0, 350));
    Tween::RotateZ(obj, 10.f, 1.f).SetEase(Ease::Linear);
    frame(0.5);
    const float z = obj->transform().localEulerAngles().z;
    // Half way is 0 degrees, which rounding may report as slightly above 0 or slightly below 360,
    // so both are accepted.
    EXPECT_TRUE(z < 1e-3f || z > 360 - 1e-3f) << z;
    frame(0.5);
    EXPECT_NEAR(obj->transform().localEulerAngles().z, 10.f, 1e-3);

    Tween::Rotate(obj, Vector3(25, 90, 0), 1.f).SetEase(Ease::Linear);
    frame(1.0);
    const Vector3 e = obj->transform().localEulerAngles();
    EXPECT_NEAR(e.x, 25.f, 1e-2);
    EXPECT_NEAR(e.y, 90.f, 1e-2);
}

// Half way, red and blue are both 0.5 and alpha has dropped from 1 to 0.5, so alpha is blended
// like the other channels. The ends are compared exactly.
TEST_F(TweenTest, ColourAndVectorValues)
{
    Color colour;
    Vector3 vec;
    Tween::Value(nullptr, Color(1, 0, 0, 1), Color(0, 0, 1, 0), 1.f, [&](const Color& c) {
        colour = c;
    }).SetEase(Ease::Linear);
    Tween::Value(nullptr, Vector3(0), Vector3(2, 4, 6), 1.f, [&](const Vector3& v) {
        vec = v;
    }).SetEase(Ease::Linear);
    frame(0.5);
    EXPECT_NEAR(colour.r, 0.5f, 1e-4);
    EXPECT_NEAR(colour.b, 0.5f, 1e-4);
    EXPECT_NEAR(colour.a, 0.5f, 1e-4);
    EXPECT_NEAR(vec.y, 2.f, 1e-4);
    frame(0.5);
    EXPECT_EQ(colour, Color(0, 0, 1, 0));
    EXPECT_EQ(vec, Vector3(2, 4, 6));
}

// The second frame brings the age to 0.2 s, past the 0.15 s duration: a last update is reported
// before the completion.
TEST_F(TweenTest, CallbacksComeInOrderAndAChainStartsFromTheEnd)
{
    std::vector<std::string> journal;
    Tween::ScaleX(obj, 1.4f, 0.15f)
        .SetEase(Ease::OutBack)
        .OnStart([&] { journal.push_back("start"); })
        .OnUpdate([&](float) { journal.push_back("update"); })
        .OnComplete([&] {
            journal.push_back("complete");
            // Starts a tween while the tweens are being updated. It neither moves in this frame
            // nor inherits the 0.05 s left over, so the scale is still 1.4 after it.
            Tween::ScaleX(obj, 1.f, 0.1f).OnComplete([&] { journal.push_back("second"); });
        });
    frame(0.1);
    frame(0.1);
    EXPECT_EQ(obj->transform().localScale.x, 1.4f);
    frame(0.05);
    // Half of 0.1 s on the default curve: 1.4 - 0.4 * 0.96875 = 1.0125.
    EXPECT_NEAR(obj->transform().localScale.x, 1.4f - 0.4f * EaseValue(Ease::OutExpo, 0.5f), 1e-4);
    frame(0.05);
    EXPECT_EQ(obj->transform().localScale.x, 1.f);
    const std::vector<std::string> expected{"start", "update", "update", "complete", "second"};
    EXPECT_EQ(journal, expected);
}

// Unlike a value tween, a transform tween has nothing to write to without an object. The returned
// handle can still be chained on, but it is not running and its completion is never called, even
// after frames that outlast the 0.1 s.
TEST_F(TweenTest, ATransformTweenOfNoObjectNeverRuns)
{
    bool done = false;
    Tween t = Tween::MoveX(nullptr, 3.f, 0.1f).OnComplete([&] { done = true; });
    EXPECT_FALSE(t.IsRunning());
    frames(10);
    EXPECT_FALSE(done);
    EXPECT_EQ(Tween::Count(), 0);
}

// With no duration the tween jumps to its target and completes in its first update. Its callback
// then clears every tween while that update is still in progress, the pending MoveX included, and
// the update has to cope with that.
TEST_F(TweenTest, ZeroDurationAndClearInsideACallback)
{
    bool done = false;
    Tween::MoveY(obj, 3.f, 0.f).OnComplete([&] {
        done = true;
        Tween::Clear();
    });
    Tween::MoveX(obj, 3.f, 1.f);
    frame();
    EXPECT_TRUE(done);
    EXPECT_EQ(obj->transform().position().y, 3.f);
    EXPECT_EQ(Tween::Count(), 0);
}

} // namespace
