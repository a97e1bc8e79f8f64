// Ease: the standard easing curves (Penner's forms) and the punch oscillation.
#include "platform/tween/Ease.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace platform {

namespace {

// Turns a progress t from 0 to 1 into an eased value, without any state. EaseValue settles both
// ends itself and passes what lies between to curve(), which holds one formula per Ease; the three
// bounce curves share outBounce. PunchValue stands apart: it swings around 0 and returns there.
// EaseFromName finds an Ease by a loosely written name in the table Names.
constexpr float Pi = 3.14159265358979f;
constexpr float BackC1 = 1.70158f;
constexpr float BackC2 = BackC1 * 1.525f;
// One more than BackC1, so that InBack ends at 2.70158 - 1.70158 = 1.
constexpr float BackC3 = BackC1 + 1;
// The sines take 10 * t times this, which gives one swing per 0.3 of t. ElasticC5 goes with 20 * t
// and gives one per 0.225.
constexpr float ElasticC4 = 2 * Pi / 3;
constexpr float ElasticC5 = 2 * Pi / 4.5f;

// Four parabolas that meet at the value 1, where t is about 0.364, 0.727 and 0.909. Each later one
// shifts t to the middle of its span and adds the height of its lowest point: 0.75, 0.9375, then
// 0.984375. For t = 0.5 the second applies: 0.5 - 0.5455 = -0.0455, squared and times 7.5625 is
// 0.0156, and the result is 0.7656.
float outBounce(float t)
{
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1 / d1)
        return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

// Expects t strictly between 0 and 1, as EaseValue ensures. Some formulas miss the exact end
// values, and the circular ones would take the root of a negative number outside that range.
float curve(Ease ease, float t)
{
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
        // The InOut curves join two mirrored halves at t = 0.5. Here 0.25 gives 0.125 and 0.75
        // gives 1 - 0.25 / 2 = 0.875.
        return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart:
        return t * t * t * t;
    case Ease::OutQuart:
        return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart:
        return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InQuint:
        return t * t * t * t * t;
    case Ease::OutQuint:
        return 1 - std::pow(1 - t, 5.0f);
    case Ease::InOutQuint:
        return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
    case Ease::InSine:
        return 1 - std::cos(t * Pi / 2);
    case Ease::OutSine:
        return std::sin(t * Pi / 2);
    case Ease::InOutSine:
        return -(std::cos(Pi * t) - 1) / 2;
    case Ease::InExpo:
        // At t = 0 this would give 2^-10, about 0.001, and not 0, so the curve needs the end check
        // in EaseValue.
        return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo:
        return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc:
        return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
        return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                        : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
    case Ease::InBack:
        // Dips below 0 before it rises: t = 0.5 gives 0.338 - 0.425, about -0.088.
        return BackC3 * t * t * t - BackC1 * t * t;
    case Ease::OutBack:
        return 1 + BackC3 * std::pow(t - 1, 3.0f) + BackC1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
        return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((BackC2 + 1) * 2 * t - BackC2)) / 2
                        : (std::pow(2 * t - 2, 2.0f) * ((BackC2 + 1) * (t * 2 - 2) + BackC2) + 2) / 2;
    case Ease::InElastic:
        return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * ElasticC4);
    case Ease::OutElastic:
        // Overshoots 1 and settles: at t = 0.15 the sine is 1 and the result is 1 + 2^-1.5, about
        // 1.354.
        return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * ElasticC4) + 1;
    case Ease::InOutElastic:
        return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * ElasticC5)) / 2
                        : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * ElasticC5)) / 2 + 1;
    case Ease::InBounce:
        // An In bounce is the Out bounce turned round in both time and value: t = 0.25 gives 1 -
        // outBounce(0.75), about 0.027.
        return 1 - outBounce(1 - t);
    case Ease::OutBounce:
        return outBounce(t);
    case Ease::InOutBounce:
        return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value that matches no case, which is then treated as linear.
    return t;
}

struct Named {
    const char* name;
    Ease ease;
};

// Keys must be lower case, without separators or a leading "ease", because EaseFromName reduces
// its input to that form before comparing.
constexpr Named Names[] = {
    {"linear", Ease::Linear},           {"inquad", Ease::InQuad},
    {"outquad", Ease::OutQuad},         {"inoutquad", Ease::InOutQuad},
    {"incubic", Ease::InCubic},         {"outcubic", Ease::OutCubic},
    {"inoutcubic", Ease::InOutCubic},   {"inquart", Ease::InQuart},
    {"outquart", Ease::OutQuart},       {"inoutquart", Ease::InOutQuart},
    {"inquint", Ease::InQuint},         {"outquint", Ease::OutQuint},
    {"inoutquint", Ease::InOutQuint},   {"insine", Ease::InSine},
    {"outsine", Ease::OutSine},         {"inoutsine", Ease::InOutSine},
    {"inexpo", Ease::InExpo},           {"outexpo", Ease::OutExpo},
    {"inoutexpo", Ease::InOutExpo},     {"incirc", Ease::InCirc},
    {"outcirc", Ease::OutCirc},         {"inoutcirc", Ease::InOutCirc},
    {"inback", Ease::InBack},           {"outback", Ease::OutBack},
    {"inoutback", Ease::InOutBack},     {"inelastic", Ease::InElastic},
    {"outelastic", Ease::OutElastic},   {"inoutelastic", Ease::InOutElastic},
    {"inbounce", Ease::InBounce},       {"outbounce", Ease::OutBounce},
    {"inoutbounce", Ease::InOutBounce},
};

} // namespace

// Returns exactly 0 and 1 at and beyond the ends, but the values between are not clamped: the Back
// and Elastic curves leave that range, and callers must accept it.
float EaseValue(Ease ease, float t)
{
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    return curve(ease, t);
}

// A sine with a period of 0.3 under a decay that halves every 0.1 of t. At t = 0.075 it is about
// 0.59, at 0.225 about -0.21. The formula is not quite 0 at t = 1, so the check above it makes the
// motion end exactly at rest.
float PunchValue(float t)
{
    if (t <= 0 || t >= 1)
        return 0;
    constexpr float period = 0.3f;
    return std::pow(2.0f, -10 * t) * std::sin(t * 2 * Pi / period);
}

// Ignores case, underscores, dashes, spaces and a leading "ease": "Ease_Out-Quad" becomes
// "easeoutquad", then "outquad". On an unknown name it returns false and leaves out untouched.
bool EaseFromName(std::string_view name, Ease& out)
{
    std::string key;
    for (char c : name)
        if (c != '_' && c != '-' && c != ' ')
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A bare "ease" is left as it is and matches no entry.
    if (key.rfind("ease", 0) == 0 && key != "ease")
        key.erase(0, 4);
    for (const Named& n : Names)
        if (key == n.name) {
            out = n.ease;
            return true;
        }
    return false;
}

} // namespace platform
