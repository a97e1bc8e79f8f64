// The device's fill record and what it tells of the speaker: fed fills by hand, no device.
#include "platform/audio/FillRecord.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

// Checks the bookkeeping of audio fills and the two calculations built on it. A DeviceFill carries
// totals that include the fill itself, so its first frame is frames minus length, and the expected
// positions below follow from that. SpeakerFrames looks forward from a single fill, while
// HeardFrames looks back over a list of fills and answers only for moments the list encloses.
// Times are plain seconds picked by the tests, so no result hangs on a real clock.
constexpr double rate = 44100;
constexpr uint32_t buffer = 1024;
constexpr double bufferSeconds = buffer / rate;

DeviceFill fill(uint64_t count, uint64_t frames, uint32_t length, double at, double previousAt)
{
    return DeviceFill{count, frames, length, at, previousAt};
}

} // namespace

TEST(FillRecord, KeepsTheLastFillAndTheTotal)
{
    FillRecord record;
    EXPECT_EQ(record.Last().count, 0u);
    // -1 means no fill came before; the first Add keeps it, and the second replaces it with the
    // first fill's time.
    EXPECT_EQ(record.Last().previousAt, -1);

    record.Add(buffer, 1.0);
    DeviceFill last = record.Last();
    EXPECT_EQ(last.count, 1u);
    EXPECT_EQ(last.frames, buffer);
    EXPECT_EQ(last.previousAt, -1);

    record.Add(512, 1.5);
    last = record.Last();
    EXPECT_EQ(last.count, 2u);
    EXPECT_EQ(last.frames, buffer + 512u);
    EXPECT_EQ(last.length, 512u);
    EXPECT_EQ(last.at, 1.5);
    EXPECT_EQ(last.previousAt, 1.0);

    record.Clear();
    EXPECT_EQ(record.Last().count, 0u);
    EXPECT_EQ(record.Last().frames, 0u);
}

TEST(FillRecord, TheSpeakerMovesOnFromAFillForAtMostItsLength)
{
    struct Case {
        const char* what;
        double previousAt; // when the fill before the one at 10 s came
        double since;      // how long after the fill the speaker is asked for
        double frames;     // how far the device has taken it, from the fill's first frame
    };
    const double at = 10.0;
    for (const Case& c :
         std::vector<Case>{{"at the fill: its first frame", at - bufferSeconds, 0, 0},
                           {"half a buffer on", at - bufferSeconds, bufferSeconds / 2, buffer / 2.0},
                           {"past the fill's end it holds", at - bufferSeconds, 3 * bufferSeconds, buffer},
                           {"asked a little before the fill was timed", at - bufferSeconds, -0.001, 0},
                           {"a fill a little late after the one before", at - 1.5 * bufferSeconds,
                            bufferSeconds / 2, buffer / 2.0},
                           {"the first fill of all only queues", -1, bufferSeconds / 2, 0},
                           {"after a long pause a fill only queues", at - 1.3, bufferSeconds / 2, 0}}) {
        SCOPED_TRACE(c.what);
        const DeviceFill last = fill(7, 8 * buffer, buffer, at, c.previousAt);
        // The speaker plays a buffer behind what the device has taken: the buffer it still holds.
        EXPECT_NEAR(SpeakerFrames(last, at + c.since, rate) - 7 * buffer, c.frames - buffer, 1e-6);
    }
}

TEST(FillRecord, WhatTheSpeakerPlayedIsToldByTheFillsAroundIt)
{
    // Fills of 1024 frames: on time at 1.0 and 1.0 + a buffer, then one 10 ms late, then two the
    // game did not see, then one more.
    const double b = bufferSeconds;
    const std::vector<DeviceFill> seen{
        fill(10, 10 * buffer, buffer, 1.0, 1.0 - b), fill(11, 11 * buffer, buffer, 1.0 + b, 1.0),
        fill(12, 12 * buffer, buffer, 1.0 + 2 * b + 0.010, 1.0 + b),
        fill(15, 15 * buffer, buffer, 1.0 + 5 * b + 0.010, 1.0 + 4 * b + 0.010)};
    struct Case {
        const char* what;
        double when;
        bool told;
        double frames; // how far the device had taken the mix
    };
    for (const Case& c : std::vector<Case>{
             {"before the first fill seen", 0.99, false, 0},
             {"at a fill: it starts on that fill's frames", 1.0, true, 9 * buffer},
             {"between fills on time: in real time", 1.0 + b / 4, true, 9 * buffer + buffer / 4.0},
             {"a late fill: the speaker waited first", 1.0 + b + 0.005, true, 10 * buffer},
             {"then played up to the late fill", 1.0 + 2 * b + 0.010 - b / 2, true, 10.5 * buffer},
             {"across fills not seen: at the device's rate", 1.0 + 4 * b + 0.010, true, 13 * buffer},
             {"after the last fill seen: not yet told", 1.0 + 6 * b, false, 0}}) {
        SCOPED_TRACE(c.what);
        double frames = -1;
        EXPECT_EQ(HeardFrames(seen, c.when, rate, frames), c.told);
        if (c.told) {
            // The speaker played a buffer behind: the buffer the device held.
            EXPECT_NEAR(frames, c.frames - buffer, 1e-6);
        }
    }
}
