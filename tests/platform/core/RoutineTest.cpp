// Routines: waits on the scaled and the real clock, nesting, stopping, and ending with the host.
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "support/FrameLoop.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::StepFrame;
using testing_support::StepSeconds;

namespace {

// Runs coroutines on a bare behaviour and counts how far they get after a given number of frames
// or seconds. The routines report through references to locals of the test, so the tests can look
// at them between steps without touching the scheduler. Those locals have to outlive every frame
// in which the routine can still resume. Each test starts from a reset clock with a fresh host,
// and the teardown removes the host before it clears the remaining routines.
struct Host : Behaviour {};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Time::Reset();
        host = GameObject::Create("host")->AddComponent<Host>();
    }
    void TearDown() override
    {
        World::Clear();
        Routines::Clear();
        Time::Reset();
    }
    Host* host = nullptr;
};

// Has no end of its own: it runs until it is stopped by its handle, its host goes, or the routines
// are cleared.
Routine countEvery(float seconds, int& counter)
{
    while (true) {
        co_await WaitForSeconds { seconds };
        ++counter;
    }
}

Routine realtimeOnce(float seconds, bool& done)
{
    co_await WaitForSecondsRealtime { seconds };
    done = true;
}

Routine inner(std::vector<int>& log)
{
    log.push_back(2);
    co_await NextFrame {};
    log.push_back(3);
}

Routine outer(std::vector<int>& log)
{
    log.push_back(1);
    // Awaiting a routine runs it at once up to its first wait, and the outer one goes on only when
    // it has finished.
    co_await inner(log);
    log.push_back(4);
}

} // namespace

TEST_F(RoutineTest, RunsAtOnceUntilTheFirstWait)
{
    std::vector<int> log;
    host->StartCoroutine(outer(log));
    EXPECT_EQ(log, (std::vector<int> { 1, 2 }));
    StepFrame();
    // One frame is enough for both 3 and 4: the outer routine resumes in the same frame in which
    // the inner one ends.
    EXPECT_EQ(log, (std::vector<int> { 1, 2, 3, 4 }));
}

TEST_F(RoutineTest, ScaledWaitsFreezeAtTimeScaleZeroRealtimeWaitsDoNot)
{
    int counter = 0;
    bool realtimeDone = false;
    host->StartCoroutine(countEvery(0.5f, counter));
    host->StartCoroutine(realtimeOnce(0.5f, realtimeDone));
    // Waits of 0.5 s end near 0.5 and 1.0 s; the extra 0.02 s gives room for ends that fall on a
    // frame just past the mark.
    StepSeconds(1.02);
    EXPECT_EQ(counter, 2);
    counter = 0;
    realtimeDone = false;
    host->StartCoroutine(realtimeOnce(0.5f, realtimeDone));
    Time::timeScale = 0;
    StepSeconds(2.0);
    EXPECT_EQ(counter, 0);
    EXPECT_TRUE(realtimeDone);
    Time::timeScale = 1;
    StepSeconds(0.52);
    // The wait that was frozen picks up where it stood and ends after about half a second of
    // scaled time.
    EXPECT_EQ(counter, 1);
}

TEST_F(RoutineTest, AWaitNeverEndsInTheFrameItBegan)
{
    int counter = 0;
    host->StartCoroutine(countEvery(0, counter));
    // Even a wait of zero seconds suspends, which also keeps the endless loop from spinning inside
    // StartCoroutine.
    EXPECT_EQ(counter, 0);
    StepFrame();
    EXPECT_EQ(counter, 1);
    StepFrame();
    EXPECT_EQ(counter, 2);
}

TEST_F(RoutineTest, StopByHandleAndEndWithTheHost)
{
    int a = 0, b = 0;
    RoutineHandle ha = host->StartCoroutine(countEvery(0.1f, a));
    host->StartCoroutine(countEvery(0.1f, b));
    StepSeconds(0.21);
    host->StopCoroutine(ha);
    StepSeconds(0.5);
    EXPECT_EQ(a, 2);
    // After 0.71 s about seven waits have ended; the loose bound allows for frames that overshoot.
    EXPECT_GT(b, 5);
    const int before = b;
    host->gameObject().SetActive(false);
    StepSeconds(0.5);
    EXPECT_EQ(b, before);
    host->gameObject().SetActive(true);
    StepSeconds(0.5);
    EXPECT_EQ(b, before); // deactivation ends routines; they do not come back
    EXPECT_EQ(Routines::Count(), 0);
}

TEST_F(RoutineTest, DestroyedHostEndsItsRoutines)
{
    int a = 0;
    host->StartCoroutine(countEvery(0.1f, a));
    StepSeconds(0.25);
    GameObject::Destroy(&host->gameObject());
    StepSeconds(0.5);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(Routines::Count(), 0);
}

TEST_F(RoutineTest, InactiveHostCannotStartARoutine)
{
    int a = 0;
    host->gameObject().SetActive(false);
    // The returned handle reads as false when no routine was started.
    EXPECT_FALSE(host->StartCoroutine(countEvery(0.1f, a)));
}

namespace {

Routine waitForFlag(bool& flag, int& after)
{
    // The condition holds the flag by reference, so it sees the changes the test makes between
    // frames.
    co_await WaitUntil { [&flag] { return flag; } };
    ++after;
    co_await WaitWhile { [&flag] { return flag; } };
    ++after;
}

} // namespace

TEST_F(RoutineTest, WaitUntilAndWaitWhileFollowTheirCondition)
{
    bool flag = false;
    int after = 0;
    host->StartCoroutine(waitForFlag(flag, after));
    StepSeconds(0.1);
    EXPECT_EQ(after, 0);
    flag = true;
    StepFrame();
    EXPECT_EQ(after, 1);
    StepFrame();
    // The flag is still true, so WaitWhile keeps holding however many frames pass.
    EXPECT_EQ(after, 1);
    flag = false;
    StepFrame();
    EXPECT_EQ(after, 2);
    EXPECT_EQ(Routines::Count(), 0);
}
