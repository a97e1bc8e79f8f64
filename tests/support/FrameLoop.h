// FrameLoop: steps the engine's frame phases the way the main loop does, for tests of behaviours,
// routines and timers without a window.
#pragma once

#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace testing_support {

inline void StepFrame(double seconds = 1.0 / 60.0)
{
    platform::Time::Advance(seconds);
    platform::World::RunStart();
    platform::World::RunUpdate();
    platform::Routines::RunFrame();
    platform::World::RunLateUpdate();
    platform::Routines::RunEndOfFrame();
    platform::World::FlushDestroyed();
    platform::World::ProcessPendingScene();
}

inline void StepSeconds(double seconds, double frame = 1.0 / 60.0)
{
    const int frames = static_cast<int>(seconds / frame + 0.5);
    for (int i = 0; i < frames; ++i)
        StepFrame(frame);
}

} // namespace testing_support
