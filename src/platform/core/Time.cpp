// Time: one advance per frame; a long stall is clamped so the course does not jump ahead.
#include "platform/core/Time.h"

#include <algorithm>

namespace platform {

void Time::Advance(double unscaledSeconds)
{
    const double dt = std::clamp(unscaledSeconds, 0.0, static_cast<double>(maximumDeltaTime));
    unscaledTimeAsDouble += dt;
    unscaledTime = static_cast<float>(unscaledTimeAsDouble);
    unscaledDeltaTime = static_cast<float>(dt);
    const double scaled = dt * std::max(0.0f, timeScale);
    timeAsDouble += scaled;
    time = static_cast<float>(timeAsDouble);
    deltaTime = static_cast<float>(scaled);
    ++frameCount;
}

void Time::Reset()
{
    time = 0;
    timeAsDouble = 0;
    deltaTime = 0;
    unscaledTime = 0;
    unscaledTimeAsDouble = 0;
    unscaledDeltaTime = 0;
    timeScale = 1;
    frameCount = 0;
}

} // namespace platform
