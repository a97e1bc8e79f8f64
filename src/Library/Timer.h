// Timer: the game's one facility for calling a function once after a delay or every N ms for K
// times, bound to an owner in the scene (dies with it) or run on the persistent CoroutineHandler.
#pragma once

#include "Library/TimerId.h"

#include <functional>
#include <map>
#include <memory>

namespace Library {

class Timer {
public:
    using EventTimer = TimerTypes::EventTimer;
    using Callback = TimerId::Callback;

    // A delay of 0 or less calls back at once, before returning, with count 0.
    static std::shared_ptr<TimerId> PerformWithDelay(double miliSeconds, Callback callback, int loop = 1,
                                                     platform::Behaviour* owner = nullptr);
    static void Pause(const std::shared_ptr<TimerId>& timer);
    static void Resume(const std::shared_ptr<TimerId>& timer);
    static void Cancel(const std::shared_ptr<TimerId>& timer);

    // Waits and calls back `loop` times (endlessly when loop <= 0) with the count fired so far; the
    // first wait is miliSecondsFirst when above 0.
    static platform::Routine CoroutineDelay(double miliSeconds, std::function<void(int)> callback,
                                            int loop = 1, double miliSecondsFirst = 0);

    // The registry: the timers whose delay routine is running, by index. Indexes are never reused; a
    // timer leaves when it can no longer fire by itself (its last firing, cancelled, paused, its
    // owner gone), so a long session does not keep every callback it ever scheduled. A handle the
    // caller keeps still works with Pause, Resume and Cancel.
    static const std::map<int, std::shared_ptr<TimerId>>& timerIds();
    static int countTimerId();   // the index the next timer gets
    static void ResetRegistry(); // tests only: a fresh process has an empty registry
};

} // namespace Library
