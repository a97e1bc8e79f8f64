// Time: the game clock. `time` and `deltaTime` follow `timeScale`; the unscaled pair does not.
// Windowed runs advance by real elapsed time, headless runs by exactly 1/60 s a frame.
#pragma once

#include <cstdint>

namespace platform {

struct Time {
    static inline float time = 0;
    static inline double timeAsDouble = 0;
    static inline float deltaTime = 0;
    static inline float unscaledTime = 0;
    static inline double unscaledTimeAsDouble = 0;
    static inline float unscaledDeltaTime = 0;
    static inline float timeScale = 1;
    static inline int64_t frameCount = 0;
    static inline float maximumDeltaTime = 1.0f / 3.0f;

    // Called once per frame by the main loop, before any behaviour runs.
    static void Advance(double unscaledSeconds);
    static void Reset();
};

} // namespace platform
