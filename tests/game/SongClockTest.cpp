// SongClock's smoothing against a sound device's position: it runs on with the game, converges on a
// small gap, jumps forward over a large one, waits when ahead, and never runs backwards.
#include "game/SongClock.h"

#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double step = 1.0 / 120.0;

} // namespace

TEST(SongClock, OneStepMeetsTheDevice)
{
    struct Case {
        const char* what;
        double gap;   // the device's position less where the clock would run to
        double least; // the clock after the step, at least and at most this far from there
        double most;
    };
    const double clock = 10.0;
    const double predicted = clock + step;
    for (const Case& c : std::vector<Case>{{"in step", 0, 0, 0},
                                           {"a little behind: it gains a little", 0.010, 0.0001, 0.001},
                                           {"a little ahead: it slows a little", -0.010, -0.001, -0.0001},
                                           {"over two frames behind: it jumps there", 0.050, 0.050, 0.050},
                                           {"over two frames ahead: it waits", -0.050, -step, -step}}) {
        SCOPED_TRACE(c.what);
        const double after = SongClock::Follow(clock, step, predicted + c.gap);
        EXPECT_GE(after - predicted, c.least - 1e-12);
        EXPECT_LE(after - predicted, c.most + 1e-12);
        EXPECT_GE(after, clock);
    }
}

TEST(SongClock, ConvergesOnAnOffsetDeviceWithinASecond)
{
    for (double offset : {0.025, -0.025}) {
        SCOPED_TRACE(offset);
        double clock = 1.0, device = 1.0 + offset;
        for (int i = 0; i < 120; ++i) {
            device += step;
            clock = SongClock::Follow(clock, step, device);
        }
        EXPECT_NEAR(clock, device, 0.001);
    }
}

TEST(SongClock, ADeviceThatMovesInBuffersGivesASteadyClock)
{
    // A decoder that reports its position in 23 ms buffers, plus a stall of 100 ms at the start (a
    // device that has not asked for sound yet): the clock holds there, then moves on, never back.
    const double buffer = 1024.0 / 44100.0;
    double clock = 0, previous = 0, worst = 0;
    for (int i = 1; i < 600; ++i) {
        const double real = i * step;
        const double device = real < 0.1 ? 0 : std::floor((real - 0.1) / buffer) * buffer;
        clock = SongClock::Follow(clock, step, device);
        EXPECT_GE(clock, previous);
        previous = clock;
        if (real > 1.5)
            worst = std::max(worst, std::abs(clock - (real - 0.1 - buffer / 2)));
    }
    // Once settled, within half a buffer of the buffers' middle.
    EXPECT_LT(worst, buffer / 2);
}

// A replay keeps how far the clock moved at each step it ran and plays them back in place of the
// device: the same readings step by step, then the game clock once they run out.
TEST(SongClock, RecordedStepsPlayBackReadingForReading)
{
    platform::Time::Reset();
    SongClock recorded;
    recorded.Start(nullptr, 1.0);
    recorded.Now();
    for (int i = 0; i < 3; ++i) {
        platform::Time::Advance(step);
        recorded.Now();
    }
    recorded.Pause();
    platform::Time::Advance(step); // paused: no step of the clock
    recorded.Now();
    EXPECT_EQ(recorded.steps(), 3u);
    EXPECT_EQ(recorded.advances(), std::vector<double>(3, recorded.advances().front()));

    SongClock played;
    const std::vector<double> device{0.004, 0, 0.05};
    played.PlayBack(device);
    played.Start(nullptr, 2.0);
    EXPECT_EQ(played.NextAdvance(step), 0.004);
    std::vector<double> readings;
    for (int i = 0; i < 4; ++i) {
        platform::Time::Advance(step);
        // Read twice a step: the clock moves once.
        played.Now();
        readings.push_back(played.Now());
    }
    EXPECT_EQ(readings, (std::vector<double>{2.004, 2.004, 2.054, 2.054 + step}));
    EXPECT_EQ(played.steps(), 4u);
    EXPECT_EQ(played.NextAdvance(step), step);
    // A tap between two steps is placed on the played-back reading.
    EXPECT_DOUBLE_EQ(played.At(platform::Time::timeAsDouble - step / 2), 2.054 + step / 2);
}
