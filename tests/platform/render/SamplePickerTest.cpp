// The anti-aliasing pick: a dozen frames after the warm-up decide; slow frames halve the count until
// a frame fits in half its slot or anti-aliasing is off.
#include "platform/render/SamplePicker.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace platform;

namespace {

// Feeds frames drawn in drawMs(samples) until the picker settles; the counts it went through.
std::vector<int> pickWith(int start, int frameRate, const std::function<double(int)>& drawMs)
{
    SamplePicker picker(start, frameRate);
    std::vector<int> counts{picker.samples()};
    for (int frame = 0; frame < 1000 && !picker.settled(); ++frame)
        if (picker.Frame(drawMs(picker.samples())))
            counts.push_back(picker.samples());
    EXPECT_TRUE(picker.settled());
    return counts;
}

} // namespace

TEST(SamplePicker, StepsDownUntilAFrameFitsInHalfItsSlot)
{
    struct Case {
        const char* name;
        int start, frameRate;
        std::function<double(int)> drawMs;
        std::vector<int> counts;
    };
    const std::vector<Case> cases{
        {"a fast GPU keeps the full count", 4, 60, [](int) { return 1.5; }, {4}},
        {"a software renderer drops it all", 4, 60, [](int) { return 20.0; }, {4, 2, 0}},
        {"two samples fit", 4, 60, [](int s) { return 2.5 * s; }, {4, 2}},
        {"eight start, four fit", 8, 60, [](int s) { return 1.5 * s; }, {8, 4}},
        {"144 fps halves the budget", 4, 144, [](int s) { return 1.0 + s; }, {4, 2}},
        {"an uncapped rate counts as 60", 4, 0, [](int s) { return 2.0 * s; }, {4}},
        {"off from the start needs no frames", 0, 60, [](int) { return 50.0; }, {0}},
        {"one sample is no anti-aliasing", 1, 60, [](int) { return 50.0; }, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pickWith(c.start, c.frameRate, c.drawMs), c.counts);
    }
}

TEST(SamplePicker, TheWarmUpFramesAndASingleSlowFrameDoNotDecide)
{
    SamplePicker picker(4, 60);
    EXPECT_DOUBLE_EQ(picker.budgetMs(), 500.0 / 60);
    // Shader compiles make the first frames slow; they are not measured.
    for (int i = 0; i < SamplePicker::kWarmupFrames; ++i)
        EXPECT_FALSE(picker.Frame(200));
    // One stall among the measured frames leaves the median where the others are.
    for (int i = 0; i < SamplePicker::kMeasuredFrames; ++i)
        EXPECT_FALSE(picker.Frame(i == 3 ? 90.0 : 2.0));
    EXPECT_TRUE(picker.settled());
    EXPECT_EQ(picker.samples(), 4);
    EXPECT_DOUBLE_EQ(picker.measuredMs(), 2.0);
}
