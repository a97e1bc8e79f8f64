// HumanTiming: the presses of a player with human timing, written from a chart's landings: each
// landing tapped with a seeded Gaussian error around its beat, and each hold let go with an error
// of its own around the hold's end. Scene tests and the sweep turn them into touches.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace testing_support {

struct HumanTiming {
    double tapSigmaMs = 25;
    double releaseSigmaMs = 25;
    uint32_t seed = 1;
};

// One landing of the course: its beat, and whether the tile it lands on is a hold tile (the landing
// after it is then made by letting go, not by a tap).
struct CourseLanding {
    double beatSeconds = 0;
    bool holdTile = false;
};

// The finger going down (`down`) or up at a time in song seconds.
struct Press {
    double seconds = 0;
    bool down = false;
};

// Landing 0 is the start; the player taps from landing 1 on. A chain of hold tiles is held through
// and let go at the end of its last one.
inline std::vector<Press> HumanPresses(const std::vector<CourseLanding>& course, const HumanTiming& timing)
{
    std::mt19937 random(timing.seed);
    std::normal_distribution<double> tapError(0.0, timing.tapSigmaMs / 1000.0);
    std::normal_distribution<double> releaseError(0.0, timing.releaseSigmaMs / 1000.0);
    std::uniform_real_distribution<double> tapLength(0.07, 0.12);
    std::vector<Press> presses;
    const size_t n = course.size();
    size_t i = 1;
    while (i < n) {
        const double down = course[i].beatSeconds + tapError(random);
        double up = 0;
        size_t next = i + 1;
        if (course[i].holdTile) {
            size_t end = i + 1;
            while (end + 1 < n && course[end].holdTile)
                ++end;
            up = course[std::min(end, n - 1)].beatSeconds + releaseError(random);
            next = end + 1;
        } else {
            up = down + tapLength(random);
        }
        // A finger lifts before it comes down again, however the errors fall.
        if (next < n)
            up = std::min(up, course[next].beatSeconds - 0.2);
        up = std::max(up, down + 0.01);
        presses.push_back({down, true});
        presses.push_back({up, false});
        i = next;
    }
    return presses;
}

} // namespace testing_support
