// SongClock's smoothing against a sound device's position: it runs on with the game, converges on a
// small gap, jumps forward over a large one, waits when ahead, never runs backwards, and stands at the
// start until the device's position first moves.
#include "game/rules/SongClock.h"

#include "platform/audio/FillRecord.h"
#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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
                                           {"a little behind: it gains a little", 0.010, 0.001, 0.005},
                                           {"a little ahead: it slows a little", -0.010, -0.005, -0.001},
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

TEST(SongClock, StandsUntilTheDeviceFirstMoves)
{
    struct Case {
        const char* what;
        double clock;
        double device; // the device's position at the step's own time
        double first;  // its reading when the clock started waiting
        bool started;
        double after;
    };
    for (const Case& c : std::vector<Case>{
             {"the device still at its first reading", 0, 0, 0, false, 0},
             {"read a frame after the first fill, but at a step before it", 0, -0.004, 0, false, 0},
             {"the device has moved: the clock takes its position", 0, 0.003, 0, true, 0.003},
             {"resumed: still where it paused", 12.5, 12.51, 12.51, false, 12.5},
             {"resumed: the device moves on from the pause", 12.5, 12.52, 12.51, true, 12.52},
             {"a device behind the clock does not pull it back", 12.5, 12.45, 12.4, true, 12.5}}) {
        SCOPED_TRACE(c.what);
        bool started = !c.started;
        EXPECT_DOUBLE_EQ(SongClock::Await(c.clock, c.device, c.first, started), c.after);
        EXPECT_EQ(started, c.started);
    }
}

namespace {

// The game's frame loop around a real SongClock: frames of `frameSeconds` on the wall clock, each
// running the 1/120 s steps its time holds; the device is read at the wall time the frame began,
// while each step stands for that time less its lead (how far the frame's last step is ahead of it).
// `speaker` tells the song's seconds the device reports at a wall time; `check` sees every step.
struct FrameLoop {
    double frameSeconds = 1.0 / 60.0;
    std::function<double(double wall)> speaker;
    std::function<bool(double wall)> playing = [](double) { return true; };

    double wall = 0;     // the wall time this frame began
    double frameEnd = 0; // the game time that stands for it
    double pending = 0;

    SongClock::Device device()
    {
        return [this] {
            SongClock::DeviceReading r;
            r.playing = playing(wall);
            r.seconds = speaker(wall);
            r.leadSeconds = std::max(0.0, frameEnd - platform::Time::timeAsDouble);
            return r;
        };
    }

    // Runs frames until the wall clock reaches `until`; `check(clock, stepWall)` after each step.
    void run(SongClock& clock, double until, const std::function<void(double, double)>& check)
    {
        while (wall + frameSeconds <= until + 1e-9) {
            wall += frameSeconds;
            pending += frameSeconds;
            frameEnd = platform::Time::timeAsDouble + pending;
            while (pending + 1e-9 >= step) {
                pending = std::max(0.0, pending - step);
                platform::Time::Advance(step);
                const double now = clock.Now();
                check(now, wall - (frameEnd - platform::Time::timeAsDouble));
            }
        }
    }
};

} // namespace

// A device that tells exactly what the speaker plays: the clock stands on it at every step, the
// first of a frame's two steps too, which the device is read after (its lead taken off).
TEST(SongClock, StandsOnAnExactDeviceAtEveryStep)
{
    for (double fps : {60.0, 45.0, 144.0}) {
        SCOPED_TRACE(fps);
        platform::Time::Reset();
        FrameLoop loop;
        loop.frameSeconds = 1.0 / fps;
        loop.speaker = [](double wall) { return std::max(0.0, wall - 0.2); };
        SongClock clock;
        clock.Start(loop.device());
        double worst = 0;
        loop.run(clock, 3.0, [&](double now, double stepWall) {
            if (stepWall > 0.5)
                worst = std::max(worst, std::abs(now - (stepWall - 0.2)));
        });
        EXPECT_LT(worst, 0.0005);
    }
}

// Started or resumed, the clock stands at the song's start (or the pause) while the device has not
// moved yet, however long the sound server takes to ask, and then runs on from the device's position.
TEST(SongClock, WaitsForTheDeviceToMoveWhenStartedAndResumed)
{
    platform::Time::Reset();
    FrameLoop loop;
    double startsAt = 1.3;
    double heldAt = 0;
    loop.speaker = [&](double wall) { return std::max(heldAt, wall - startsAt + heldAt); };
    SongClock clock;
    clock.Start(loop.device());
    loop.run(clock, 1.29, [&](double now, double) { EXPECT_EQ(now, 0); });
    loop.run(clock, 2.0,
             [&](double now, double stepWall) { EXPECT_NEAR(now, std::max(0.0, stepWall - 1.3), 0.001); });

    // Paused at 0.7 s: the device holds there; resumed at 3 s, it takes 0.5 s to move on again.
    clock.Pause();
    const double paused = clock.Now();
    heldAt = paused;
    startsAt = 1e9;
    loop.run(clock, 3.0, [&](double now, double) { EXPECT_EQ(now, paused); });
    clock.Resume();
    startsAt = 3.5;
    loop.run(clock, 3.49, [&](double now, double) { EXPECT_EQ(now, paused); });
    loop.run(clock, 4.0, [&](double now, double stepWall) {
        EXPECT_NEAR(now, paused + std::max(0.0, stepWall - 3.5), 0.001);
    });
}

// The whole path on a simulated device: fills of 1024 frames timed on the device's side, some 6 ms
// late (the next one early again, or not: a device that plays 3 % slower than the game's clock
// runs); frames of 1/60 s that read the device once, two steps each. The song starts at 0 with the
// device's next frame, on a device that plays steadily or on a sound server that has taken one
// buffer and asks for the next only 1.3 s later. The clock stays within a few ms of what the fills
// tell afterwards the speaker played, and never runs back.
TEST(SongClock, KeepsWithinAFewMsOfWhatTheSpeakerPlays)
{
    using platform::DeviceFill;
    constexpr double rate = 44100;
    constexpr uint32_t buffer = 1024;
    const double bufferSeconds = buffer / rate;
    struct Case {
        double firstAsk;
        bool slower;
    };
    for (const Case& c : std::vector<Case>{{bufferSeconds - 0.001, false}, {1.3, false}, {1.3, true}}) {
        SCOPED_TRACE(testing::Message() << c.firstAsk << (c.slower ? " slower" : ""));
        // The fill before the song, then the song's from `firstAsk` on; every eighth comes late.
        std::vector<DeviceFill> fills{{1, buffer, buffer, -0.001, -0.001 - bufferSeconds}};
        if (c.firstAsk > 1)
            fills.front().previousAt = -1;
        double at = c.firstAsk;
        for (uint64_t n = 2; at < 6; ++n) {
            fills.push_back({n, n * buffer, buffer, at, fills.back().at});
            at += bufferSeconds + (n % 8 == 0 ? 0.006 : 0) - (n % 8 == 1 && !c.slower ? 0.006 : 0);
        }
        auto lastBy = [&](double t) {
            DeviceFill last = fills.front();
            for (const DeviceFill& f : fills)
                if (f.at <= t)
                    last = f;
            return last;
        };
        // The song's seconds at a sample frame: it starts with the frames after the first fill.
        auto song = [&](double frames) { return std::max(0.0, frames - buffer) / rate; };
        platform::Time::Reset();
        FrameLoop loop;
        loop.speaker = [&](double wall) {
            const DeviceFill last = lastBy(wall);
            return last.count > 1 ? song(platform::SpeakerFrames(last, wall, rate)) : 0.0;
        };
        SongClock clock;
        clock.Start(loop.device());
        double previous = 0, worst = 0, last = 0;
        loop.run(clock, 5.0, [&](double now, double stepWall) {
            EXPECT_GE(now, previous);
            previous = last = now;
            double heard = 0;
            if (now > 0 && platform::HeardFrames(fills, stepWall, rate, heard))
                worst = std::max(worst, std::abs(now - song(heard)));
        });
        EXPECT_NEAR(last, (5.0 - c.firstAsk) * (c.slower ? 0.97 : 1) - bufferSeconds, 0.05);
        EXPECT_LT(worst, 0.008);
    }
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
    // Without a device the clock ran on the game clock, a step at a time.
    EXPECT_EQ(recorded.steps(), 3u);
    for (double advance : recorded.advances())
        EXPECT_NEAR(advance, step, 1e-12);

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
