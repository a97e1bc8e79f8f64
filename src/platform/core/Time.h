// Time: the game clock. `time` and `deltaTime` follow `timeScale`; the unscaled pair does not.
// The main loop advances it in fixed steps of `fixedDeltaTime`, windowed or headless.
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
    // The length of one step of the game: short enough that a hop's start and a landing's probe fall
    // within a few milliseconds of their time, cheap enough to run a song in well under a second.
    static constexpr double fixedDeltaTime = 1.0 / 120.0;

    // Called once per step by the main loop, before any behaviour runs.
    static void Advance(double unscaledSeconds);
    static void Reset();
};

} // namespace platform
