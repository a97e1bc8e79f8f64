// Easing curves: both ends and the value at half time of every named curve, against closed forms.
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

struct Case {
    Ease ease;
    const char* name;
    double half; // the curve at t = 0.5
};

const double Pi = std::acos(-1.0);
const double BackS = 1.70158;

const Case Cases[] = {
    {Ease::Linear, "linear", 0.5},
    {Ease::InQuad, "easeInQuad", 0.25},
    {Ease::OutQuad, "easeOutQuad", 0.75},
    {Ease::InOutQuad, "easeInOutQuad", 0.5},
    {Ease::InCubic, "easeInCubic", 0.125},
    {Ease::OutCubic, "easeOutCubic", 0.875},
    {Ease::InOutCubic, "easeInOutCubic", 0.5},
    {Ease::InQuart, "easeInQuart", 0.0625},
    {Ease::OutQuart, "easeOutQuart", 0.9375},
    {Ease::InOutQuart, "easeInOutQuart", 0.5},
    {Ease::InQuint, "easeInQuint", 0.03125},
    {Ease::OutQuint, "easeOutQuint", 0.96875},
    {Ease::InOutQuint, "easeInOutQuint", 0.5},
    {Ease::InSine, "easeInSine", 1 - std::cos(Pi / 4)},
    {Ease::OutSine, "easeOutSine", std::sin(Pi / 4)},
    {Ease::InOutSine, "easeInOutSine", 0.5},
    {Ease::InExpo, "easeInExpo", std::pow(2.0, -5)},
    {Ease::OutExpo, "easeOutExpo", 1 - std::pow(2.0, -5)},
    {Ease::InOutExpo, "easeInOutExpo", 0.5},
    {Ease::InCirc, "easeInCirc", 1 - std::sqrt(0.75)},
    {Ease::OutCirc, "easeOutCirc", std::sqrt(0.75)},
    {Ease::InOutCirc, "easeInOutCirc", 0.5},
    // (s + 1) t^3 - s t^2, and its mirror.
    {Ease::InBack, "easeInBack", (BackS + 1) * 0.125 - BackS * 0.25},
    {Ease::OutBack, "easeOutBack", 1 - ((BackS + 1) * 0.125 - BackS * 0.25)},
    {Ease::InOutBack, "easeInOutBack", 0.5},
    // -2^(10t-10) sin((10t - 10.75) 2pi/3) at 0.5 is -2^-5 * 0.5, and its mirror.
    {Ease::InElastic, "easeInElastic", -std::pow(2.0, -5) * 0.5},
    {Ease::OutElastic, "easeOutElastic", 1 + std::pow(2.0, -5) * 0.5},
    {Ease::InOutElastic, "easeInOutElastic", 0.5},
    // The bounce at 0.5 lies on its second arc: 7.5625 (0.5 - 1.5/2.75)^2 + 0.75.
    {Ease::InBounce, "easeInBounce", 1 - (7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75)},
    {Ease::OutBounce, "easeOutBounce", 7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75},
    {Ease::InOutBounce, "easeInOutBounce", 0.5},
};

} // namespace

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndMatchesItsFormulaHalfway)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EaseValue(c.ease, 0), 0.0f);
        EXPECT_EQ(EaseValue(c.ease, 1), 1.0f);
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.half, 1e-5);
        // Outside [0, 1] the curve holds its ends.
        EXPECT_EQ(EaseValue(c.ease, -0.5f), 0.0f);
        EXPECT_EQ(EaseValue(c.ease, 1.5f), 1.0f);
    }
}

TEST(Ease, NamesInTheUsualSpellingsFindTheCurve)
{
    for (const Case& c : Cases) {
        Ease e = Ease::Linear;
        ASSERT_TRUE(EaseFromName(c.name, e)) << c.name;
        EXPECT_EQ(e, c.ease) << c.name;
    }
    Ease e = Ease::Linear;
    EXPECT_TRUE(EaseFromName("outExpo", e));
    EXPECT_EQ(e, Ease::OutExpo);
    EXPECT_TRUE(EaseFromName("InOutBack", e));
    EXPECT_EQ(e, Ease::InOutBack);
    EXPECT_FALSE(EaseFromName("wobbly", e));
    EXPECT_FALSE(EaseFromName("", e));
}

TEST(Ease, PunchLeavesRestTowardTheAmountSwingsBackAndSettles)
{
    EXPECT_EQ(PunchValue(0), 0.0f);
    EXPECT_EQ(PunchValue(1), 0.0f);
    // 2^(-10 t) sin(2 pi t / 0.3): the first quarter swing peaks near t = 0.075.
    EXPECT_NEAR(PunchValue(0.075f), std::pow(2.0, -0.75) * 1.0, 1e-5);
    EXPECT_GT(PunchValue(0.05f), 0.0f);
    EXPECT_LT(PunchValue(0.2f), 0.0f); // past rest on the way back
    float late = 0;
    for (float t = 0.7f; t < 1; t += 0.01f)
        late = std::max(late, std::fabs(PunchValue(t)));
    EXPECT_LT(late, 0.01f);
}
