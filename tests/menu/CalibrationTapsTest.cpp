// The tap test's rule: a tap's error against the nearest click, and the median of the last 16 taps,
// refused while their interquartile range exceeds 40 ms.
#include "menu/CalibrationTaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Status = CalibrationTaps::Result::Status;

// Errors around a centre, a few ms either way as a steady hand taps.
std::vector<double> steady(double centre, int count)
{
    const double wobble[] = {-3, 3, -2, 2, -1, 1, 0, 0, 0, 0, -1, 1, -2, 2, -3, 3};
    std::vector<double> out;
    for (int i = 0; i < count; ++i)
        out.push_back(centre + wobble[i % 16]);
    return out;
}

} // namespace

TEST(CalibrationTaps, AnErrorIsTheSignedDistanceToTheNearestClick)
{
    // A 1.8 s loop with clicks off a steady grid: at 0, 0.607 and 1.203.
    const std::vector<double> clicks{0, 0.607, 1.203};
    struct Case {
        double clipSeconds;
        double errorMs;
    };
    for (const Case& c : std::vector<Case>{{0.647, 40},   // late after the click at 0.607
                                           {0.587, -20},  // early before it
                                           {4.207, 0},    // on that click, two loops on
                                           {0.904, 297},  // just short of halfway to the next
                                           {0.906, -297}, // just past it: early for the next click
                                           {1.790, -10},  // early for the next loop's first click
                                           {-0.010, -10}, // a tap measured before the track's start
                                           {1.213, 10}})  // late after the last click
        EXPECT_NEAR(CalibrationTaps::ErrorMs(c.clipSeconds, clicks, 1.8), c.errorMs, 1e-6) << c.clipSeconds;
}

TEST(CalibrationTaps, TheMedianOfTheLastSixteenTapsUnlessTheyScatter)
{
    struct Case {
        std::string name;
        std::vector<double> errors;
        Status status;
        int offsetMs;
        int tapsLeft;
    };
    std::vector<double> oneOutlier = steady(40, 16);
    oneOutlier[0] = 250;
    std::vector<double> twoOutliers = steady(-25, 16);
    twoOutliers[0] = -280;
    twoOutliers[1] = 190;
    std::vector<double> scattered;
    for (int i = 0; i < 16; ++i)
        scattered.push_back(i % 2 ? 60 : 10); // a 50 ms interquartile range
    std::vector<double> settles = scattered;  // a scattered start, then 16 steady taps
    for (double e : steady(70, 16))
        settles.push_back(e);
    std::vector<double> scatterLast = steady(70, 16); // steady first, the last 16 scattered
    scatterLast.insert(scatterLast.end(), scattered.begin(), scattered.end());
    std::vector<double> edge; // interquartile range of exactly 40 ms still passes
    for (int i = 0; i < 16; ++i)
        edge.push_back(i < 8 ? 0 : 40);

    for (const Case& c : std::vector<Case>{
             {"no taps", {}, Status::NeedMoreTaps, 0, 16},
             {"fifteen steady taps", steady(40, 15), Status::NeedMoreTaps, 0, 1},
             {"sixteen steady taps", steady(40, 16), Status::Measured, 40, 0},
             {"one outlier among sixteen", oneOutlier, Status::Measured, 40, 0},
             {"early taps with two outliers", twoOutliers, Status::Measured, -25, 0},
             {"scattered taps", scattered, Status::TooUneven, 0, 0},
             {"only the last sixteen count", settles, Status::Measured, 70, 0},
             {"a steady start does not hide a scattered end", scatterLast, Status::TooUneven, 0, 0},
             {"a spread of exactly 40 ms", edge, Status::Measured, 20, 0},
             {"a median past the range", steady(340, 16), Status::Measured, 300, 0},
         }) {
        CalibrationTaps taps;
        for (double e : c.errors)
            taps.addTap(e);
        const CalibrationTaps::Result r = taps.result();
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.tapsLeft, std::max(0, c.tapsLeft)) << c.name;
        if (c.status == Status::Measured) {
            EXPECT_EQ(r.offsetMs, c.offsetMs) << c.name;
            EXPECT_LE(r.spreadMs, CalibrationTaps::kMaxSpreadMs) << c.name;
        }
        if (c.status == Status::TooUneven) {
            EXPECT_GT(r.spreadMs, CalibrationTaps::kMaxSpreadMs) << c.name;
        }
    }
}
