// App::Frame: frames of any length advance the game in the same fixed steps, catch up after a long
// frame only so far, and hand each step the input that happened by its time.
#include "platform/App.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace platform;

namespace {

class AppFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        Time::Reset();
        Input::Reset();
        // Whatever an earlier frame left over is run off first.
        App::Frame(Time::fixedDeltaTime);
        Time::Reset();
    }
    void TearDown() override { Input::Reset(); }
};

} // namespace

TEST_F(AppFrame, EveryFrameRateRunsTheSameStepsOverASecond)
{
    for (int fps : {30, 60, 144, 45}) {
        SCOPED_TRACE(fps);
        Time::Reset();
        int steps = 0;
        std::vector<int> perFrame;
        for (int i = 0; i < fps; ++i)
            perFrame.push_back(App::Frame(1.0 / fps)), steps += perFrame.back();
        // One second is 120 steps whatever the frame length, give or take the one still owed.
        EXPECT_NEAR(steps, 120, 1);
        EXPECT_EQ(Time::frameCount, steps);
        EXPECT_NEAR(Time::timeAsDouble, steps * Time::fixedDeltaTime, 1e-9);
        EXPECT_FLOAT_EQ(Time::deltaTime, static_cast<float>(Time::fixedDeltaTime));
        if (fps == 30)
            EXPECT_EQ(perFrame.front(), 4);
        if (fps == 60)
            EXPECT_EQ(perFrame, std::vector<int>(60, 2)); // no frame of one step and then one of three
    }
}

TEST_F(AppFrame, ALongFrameCatchesUpAQuarterSecondAtMost)
{
    EXPECT_EQ(App::Frame(2.0), static_cast<int>(std::lround(App::MaxCatchUp / Time::fixedDeltaTime)));
    EXPECT_NEAR(Time::timeAsDouble, App::MaxCatchUp, 1e-9);
    // The rest of the stall is dropped, not owed to the next frames.
    EXPECT_EQ(App::Frame(1.0 / 60), 2);
}

TEST_F(AppFrame, AStampedTapReachesTheFirstStepThatHasReachedItsTime)
{
    // A tap stamped 20 ms into a 1/30 s frame: the steps before that time do not see it.
    Input::QueuePointer(0, Vector2(10, 10), true, 0.02);
    std::vector<double> seenAt;
    for (int i = 0; i < 4; ++i) {
        App::Step(Time::fixedDeltaTime);
        if (Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began)
            seenAt.push_back(Time::timeAsDouble);
    }
    ASSERT_EQ(seenAt.size(), 1u);
    // Steps start at 0, 1/120, 2/120 and 3/120 s: the one that starts at 3/120 (25 ms) takes it.
    EXPECT_NEAR(seenAt[0], 4 * Time::fixedDeltaTime, 1e-9);
    EXPECT_DOUBLE_EQ(Input::GetTouch(0).time, 0.02);
}

// A headless run only logs the links it is asked to open: it starts no browser, mail client or
// any other program, whatever PATH holds.
TEST(AppHeadless, AHeadlessRunOpensNoProgram)
{
    Device::SetHeadless(false);
    AppOptions options;
    options.headless = true;
    options.quitAfter = 0.05;
    App::Run(options);
    EXPECT_TRUE(Device::IsHeadless());
    Log::StartCapture();
    EXPECT_TRUE(Device::OpenURL("https://example.com/page"));
    EXPECT_TRUE(Log::Contains("OpenURL: https://example.com/page"));
    EXPECT_EQ(Device::OpenedURLs().back(), "https://example.com/page");
    Log::StopCapture();
}

// In a window the steps of a frame run one after the other after the moment the frame stands for,
// slowly on a busy machine: a clock read in a step less App::WallLead is the wall moment the step
// stands for, so those moments lie one fixed step apart however long each step takes to run.
TEST(AppWindowed, AClockReadInAStepLessTheLeadIsTheStepsOwnMoment)
{
    using Clock = std::chrono::steady_clock;
    const auto origin = Clock::now();
    std::vector<double> moments;
    App::SetFrameHook([&] {
        moments.push_back(std::chrono::duration<double>(Clock::now() - origin).count() - App::WallLead());
        // A slow step: what comes after it in the frame is read that much later.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    });
    AppOptions options;
    options.hiddenWindow = true;
    options.windowWidth = 90;
    options.windowHeight = 160;
    options.quitAfter = 0.5;
    const int exitCode = App::Run(options);
    App::SetFrameHook({});
    if (exitCode != 0)
        GTEST_SKIP() << "no display to open a window on";
    ASSERT_GT(moments.size(), 30u);
    double worst = 0;
    for (size_t i = 1; i < moments.size(); ++i)
        worst = std::max(worst, std::abs(moments[i] - moments[i - 1] - Time::fixedDeltaTime));
    // Each step sleeps 3 ms; what is left is the two clock reads of the hook and of WallLead.
    EXPECT_LT(worst, 0.002);
}
