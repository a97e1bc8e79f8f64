// Ease: the easing curves of the tween facility, by their usual names, as functions of progress
// t in [0, 1] that start at 0 and end at 1 (back and elastic overshoot in between).
#pragma once

#include <string_view>

namespace platform {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The curve's value at progress t (clamped to [0, 1]); exactly 0 at 0 and 1 at 1 for every curve.
float EaseValue(Ease ease, float t);

// The damped oscillation of a punch at progress t: 2^(-10 t) * sin(2 pi t / 0.3), forced to 0 at
// both ends. It leaves rest with a kick toward the punch amount, swings past rest a few times with
// shrinking amplitude and settles back at 0, so a punch always returns its property to the start.
float PunchValue(float t);

// "linear", "easeOutExpo", "outExpo" and "OutExpo" all name the same curve; false when unknown.
bool EaseFromName(std::string_view name, Ease& out);

} // namespace platform
