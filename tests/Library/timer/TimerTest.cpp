// Timers: immediate calls, repeats, pause and resume with the remaining time kept, cancelling,
// owners, and the log lines of misuse.
#include "Library/Timer.h"
#include "Library/CoroutineHandler.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "support/FrameLoop.h"

#include <gtest/gtest.h>

using namespace Library;
using namespace platform;
using testing_support::StepFrame;
using testing_support::StepSeconds;

namespace {

// Exercises Timer on simulated frames: a test schedules a callback with PerformWithDelay, moves
// the clock on with StepSeconds, then reads what the callback captured, the handle's __metadata
// and the registry behind timerIds(). Delays are in milliseconds, while the clock and StepSeconds
// use seconds. Clock, log, world, routines and registry are shared by the whole process, so SetUp
// and TearDown reset them between tests; that is why a test can count on indexes starting at 0.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Time::Reset();
        Log::StartCapture();
        Log::SetQuiet(true);
    }
    void TearDown() override
    {
        // Callbacks capture a test's locals by reference, so a timer left running would write to
        // dead variables during the next test's frames.
        World::Clear();
        Routines::Clear();
        Timer::ResetRegistry();
        Log::StopCapture();
    }
};

// An empty component, needed because a timer's owner is passed as a Behaviour.
struct Owner : Behaviour {};

} // namespace

TEST_F(TimerTest, ZeroOrNegativeDelayCallsBackBeforeReturning)
{
    for (double delay : {0.0, -5.0}) {
        std::vector<int> counts;
        auto t =
            Timer::PerformWithDelay(delay, [&](const Timer::EventTimer& e) { counts.push_back(e.count); });
        // The immediate call reports count 0, while firings that waited for a delay count from 1.
        EXPECT_EQ(counts, std::vector<int>{0}) << delay;
        EXPECT_EQ(t->__metadata.GetCountLoop(), 0);
        // Not marked cancelled although it has nothing left to do, so isCancelled() alone does not
        // tell whether a timer can still fire.
        EXPECT_FALSE(t->__metadata.isCancelled());
        EXPECT_FALSE(t->__timerId);
        StepSeconds(1);
        EXPECT_EQ(counts.size(), 1u);
    }
    // Timers called at once take an index too: two delays, two indexes.
    EXPECT_EQ(Timer::countTimerId(), 2);
}

TEST_F(TimerTest, RepeatsThreeTimesAtTheDelayThenReportsCancelled)
{
    std::vector<std::pair<int, float>> firings;
    auto t = Timer::PerformWithDelay(
        350,
        [&](const Timer::EventTimer& e) {
            firings.emplace_back(e.count, Time::time);
            // The lookup by index also has to work during the third firing, so a timer leaves the
            // registry after its last callback and not before it.
            EXPECT_EQ(e.source, Timer::timerIds().at(0));
        },
        3);
    StepSeconds(2);
    ASSERT_EQ(firings.size(), 3u);
    const float frame = 1.0f / 60.0f;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(firings[static_cast<size_t>(i)].first, i + 1);
        // A firing waits for the first frame past its delay, and the lateness adds up over
        // repeats: the third is due at 1.05 s, give or take three frames (0.05 s).
        EXPECT_NEAR(firings[static_cast<size_t>(i)].second, 0.35f * (i + 1), frame * (i + 1) + 1e-4f);
    }
    EXPECT_TRUE(t->__metadata.isCancelled());
}

TEST_F(TimerTest, EndlessTimerRunsUntilCancelled)
{
    int count = 0;
    // A repeat count of 0 means no limit.
    auto t = Timer::PerformWithDelay(
        100, [&](const Timer::EventTimer&) { ++count; }, 0);
    StepSeconds(1.05);
    // With frames of 1/60 s a 100 ms delay can take seven frames, about 0.117 s, and nine such
    // periods fit into 1.05 s.
    EXPECT_GE(count, 9);
    EXPECT_FALSE(t->__metadata.isCancelled());
    Timer::Cancel(t);
    const int atCancel = count;
    StepSeconds(1);
    EXPECT_EQ(count, atCancel);
    EXPECT_TRUE(t->__metadata.isCancelled());
}

TEST_F(TimerTest, PausedAfterOneSecondResumedTenSecondsLaterFiresFourSecondsAfterResume)
{
    float firedAt = -1;
    auto t = Timer::PerformWithDelay(5000, [&](const Timer::EventTimer&) { firedAt = Time::time; });
    StepSeconds(1);
    Timer::Pause(t);
    EXPECT_TRUE(t->__metadata.isPause());
    // Longer than the whole 5 s delay, so a pause that let time run on would fire here.
    StepSeconds(10);
    EXPECT_LT(firedAt, 0);
    const float resumedAt = Time::time;
    Timer::Resume(t);
    StepSeconds(6);
    // One of the five seconds was used before the pause, which leaves 4 s counted from the resume.
    EXPECT_NEAR(firedAt - resumedAt, 4.0f, 0.05f);
    EXPECT_TRUE(t->__metadata.isCancelled());
}

TEST_F(TimerTest, MisuseWritesTheLogLinesWithTheIndex)
{
    // Seven timers called at once, with a null callback, use up indexes 0 to 6, so the next one
    // gets the 7 that the log lines must show.
    for (int i = 0; i < 7; ++i)
        Timer::PerformWithDelay(0, nullptr);
    auto t = Timer::PerformWithDelay(1000, [](const Timer::EventTimer&) {});
    ASSERT_EQ(t->__metadata.GetIndex(), 7);
    Timer::Resume(t);
    EXPECT_TRUE(Log::Contains("Timer with index 7 can't resume"));
    Timer::Pause(t);
    // Checked before the second Pause, because captured lines stay and the refusal below writes
    // this very text.
    EXPECT_FALSE(Log::Contains("Timer with index 7 can't pause"));
    Timer::Pause(t);
    EXPECT_TRUE(Log::Contains("Timer with index 7 can't pause"));
    Timer::Pause(nullptr);
    Timer::Resume(nullptr);
    Timer::Cancel(nullptr);
}

TEST_F(TimerTest, CancelInsideTheLastFiringLeavesItCancelledOnce)
{
    int calls = 0;
    std::shared_ptr<TimerId> t;
    t = Timer::PerformWithDelay(
        100,
        [&](const Timer::EventTimer& e) {
            ++calls;
            if (e.count == 2)
                Timer::Cancel(e.source);
        },
        2);
    StepSeconds(1);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(t->__metadata.isCancelled());
    Timer::Cancel(t);
    EXPECT_TRUE(t->__metadata.isCancelled());
    Timer::Pause(t);
    EXPECT_TRUE(Log::Contains("can't pause"));
}

TEST_F(TimerTest, OwnedTimerNeverFiresAfterItsSceneWasLeft)
{
    int ownedCalls = 0, freeCalls = 0;
    std::shared_ptr<TimerId> owned;
    World::RegisterScene("A", [&] {
        auto* owner = GameObject::Create("owner")->AddComponent<Owner>();
        owned = Timer::PerformWithDelay(
            500, [&](const Timer::EventTimer&) { ++ownedCalls; }, 1, owner);
        Timer::PerformWithDelay(500, [&](const Timer::EventTimer&) { ++freeCalls; });
    });
    World::RegisterScene("B", [] { GameObject::Create("b"); });
    World::LoadSceneNow("A");
    StepSeconds(0.2);
    // Scene A is left at 0.2 s, before either timer's 0.5 s is up.
    World::LoadScene("B");
    StepSeconds(1);
    EXPECT_EQ(ownedCalls, 0);
    EXPECT_EQ(freeCalls, 1); // the routine runner persists across scenes
    EXPECT_FALSE(owned->__metadata.isCancelled());
    EXPECT_TRUE(Timer::timerIds().empty()); // neither can fire any more
}

// A long session schedules timers by the thousand: once one can no longer fire by itself, the
// registry lets it go with its callback and whatever the callback holds, while a handle kept by
// its caller still works.
TEST_F(TimerTest, TimersThatCanNoLongerFireLeaveTheRegistryWithTheirCallbacks)
{
    auto held = std::make_shared<int>(0); // what every callback holds
    struct Case {
        const char* how;
        std::function<void()> schedule;
    };
    const std::vector<Case> cases{
        {"fired their last time",
         [&] {
             Timer::PerformWithDelay(
                 100, [held](const Timer::EventTimer&) {}, 2);
         }},
        {"called at once", [&] { Timer::PerformWithDelay(0, [held](const Timer::EventTimer&) {}); }},
        {"cancelled",
         [&] { Timer::Cancel(Timer::PerformWithDelay(5000, [held](const Timer::EventTimer&) {})); }},
        {"owner destroyed",
         [&] {
             auto* owner = GameObject::Create("owner")->AddComponent<Owner>();
             Timer::PerformWithDelay(
                 5000, [held](const Timer::EventTimer&) {}, 1, owner);
             GameObject::Destroy(&owner->gameObject());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        for (int i = 0; i < 1000; ++i)
            c.schedule();
        // Enough for two firings at 100 ms but not for the 5000 ms timers, so those must have left
        // through the cancel or the destroyed owner.
        StepSeconds(1);
        EXPECT_TRUE(Timer::timerIds().empty());
        // The schedule lambdas hold this pointer by reference and the callbacks by copy, so a
        // count of 1 proves that all the callbacks are gone.
        EXPECT_EQ(held.use_count(), 1);
    }
    EXPECT_EQ(Timer::countTimerId(), 4000); // indexes are never reused

    // A paused timer lives on in its caller's handle and resumes with its time kept.
    int calls = 0;
    std::shared_ptr<TimerId> paused;
    paused = Timer::PerformWithDelay(1000, [&](const Timer::EventTimer& e) {
        ++calls;
        EXPECT_EQ(e.source, paused);
    });
    // Uses 0.4 s of the 1 s delay. The remaining 0.6 s falls between the two steps after the
    // resume, at 0.5 s and 0.7 s.
    StepSeconds(0.4);
    Timer::Pause(paused);
    StepSeconds(1);
    EXPECT_TRUE(Timer::timerIds().empty());
    Timer::Resume(paused);
    // Resuming registers the timer again under its old index.
    EXPECT_EQ(Timer::timerIds().count(paused->__metadata.GetIndex()), 1u);
    StepSeconds(0.5);
    EXPECT_EQ(calls, 0);
    StepSeconds(0.2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Timer::timerIds().empty());
}

TEST_F(TimerTest, TimeScaleZeroFreezesTimers)
{
    int calls = 0;
    Timer::PerformWithDelay(200, [&](const Timer::EventTimer&) { ++calls; });
    Time::timeScale = 0;
    StepSeconds(1);
    EXPECT_EQ(calls, 0);
    Time::timeScale = 1;
    StepSeconds(0.25);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimerTest, RoutineRunnerIsRecreatedAfterShutdown)
{
    CoroutineHandler* first = CoroutineHandler::instance();
    EXPECT_TRUE(first->gameObject().isPersistent());
    EXPECT_EQ(first->gameObject().name, "CoroutineHandler");
    EXPECT_EQ(CoroutineHandler::instance(), first);
    // Destroys the first runner, so its pointer must not be used below; the firing timer proves
    // that the second one works.
    World::Clear();
    CoroutineHandler* second = CoroutineHandler::instance();
    ASSERT_NE(second, nullptr);
    int calls = 0;
    Timer::PerformWithDelay(100, [&](const Timer::EventTimer&) { ++calls; });
    StepSeconds(0.2);
    EXPECT_EQ(calls, 1);
}
