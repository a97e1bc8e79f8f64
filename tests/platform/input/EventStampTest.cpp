// EventStamp: a server's millisecond stamp read as the age of the event on this machine's
// monotonic clock, across the wrap of the 32-bit stamp, and refused where it cannot be that clock.
#include "platform/input/EventStamp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace platform;

TEST(EventStamp, AServerStampIsTheEventsAgeOnThisClock)
{
    constexpr double wrap = 4294967296.0; // 2^32 ms
    struct Case {
        const char* what;
        uint32_t serverMs;
        double nowMs;
        bool known;
        double ageMs;
    };
    for (const Case& c : std::vector<Case>{
             {"stamped 8 ms before now: the middle of its millisecond", 1000, 1008.0, true, 7.5},
             {"read within the millisecond it was stamped", 1000, 1000.75, true, 0.25},
             {"read at the very start of its millisecond: not before now", 1000, 1000.2, true, 0},
             {"the stamp has wrapped since the clock passed 2^32 ms", 5, wrap + 20.5, true, 15.0},
             {"stamped just before the wrap, read after it", 0xFFFFFFFEu, wrap + 3.5, true, 5.0},
             {"the clock of a server far ahead of this one", 5000, 1000.0, false, 0},
             {"a stamp older than a second: not this clock", 1000, 2600.0, false, 0}}) {
        SCOPED_TRACE(c.what);
        double age = -1;
        EXPECT_EQ(ServerStampAge(c.serverMs, c.nowMs, age), c.known);
        if (c.known) {
            EXPECT_NEAR(age * 1000, c.ageMs, 1e-9);
        }
    }
}

TEST(EventStamp, TheMonotonicClockMovesOnInMilliseconds)
{
    const double a = MonotonicMs();
    const double b = MonotonicMs();
    EXPECT_GT(a, 0);
    EXPECT_GE(b, a);
    EXPECT_LT(b - a, 1000);
}
