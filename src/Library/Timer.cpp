// Timer: the registry of timers and the delay routine behind each running one.
#include "Library/Timer.h"

#include "Library/CoroutineHandler.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <string>

namespace Library {

namespace {

struct Registry {
    std::map<int, std::shared_ptr<TimerId>> timers; // those whose delay routine runs
    std::map<int, uint64_t> registration;           // which start of the routine holds each entry
    uint64_t starts = 0;
    // Moves in step with the list, so its value before an insertion is the position the new timer
    // will take.
    int count = 0;
};

// Never destroyed: a delay routine swept during the process's exit still finds it.
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

// The registered timer of a handle, or the handle itself once it has left the registry, so a kept
// handle still pauses, resumes and cancels (and logs its misuse) as before.
std::shared_ptr<TimerId> lookUp(const std::shared_ptr<TimerId>& timer)
{
    const auto& list = registry().timers;
    const auto found = list.find(timer->__metadata.GetIndex());
    return found != list.end() ? found->second : timer;
}

// Held by the delay routine's firing step: when the routine goes (its last firing, a stop, its
// owner's end), so does the registry's entry, unless a later start of the timer has taken it.
struct Registration {
    int index;
    uint64_t start;
    ~Registration()
    {
        Registry& r = registry();
        const auto held = r.registration.find(index);
        if (held == r.registration.end() || held->second != start)
            return;
        r.registration.erase(held);
        r.timers.erase(index);
    }
};

std::shared_ptr<Registration> enrol(const std::shared_ptr<TimerId>& timer)
{
    Registry& r = registry();
    const int index = timer->__metadata.GetIndex();
    r.timers[index] = timer;
    r.registration[index] = ++r.starts;
    return std::shared_ptr<Registration>(new Registration{index, r.starts}); // built in place: one destructor
}

// What the delay routine calls on each expiry.
std::function<void(int)> firingStep(const std::shared_ptr<TimerId>& timer)
{
    std::weak_ptr<TimerId> weak = timer;
    return [weak, held = enrol(timer)](int) {
        auto self = weak.lock();
        if (!self)
            return;
        auto found = lookUp(self);
        found->__metadata.SetCountLoop();
        if (found->callback)
            found->callback(Timer::EventTimer{found->__metadata.GetCountLoop(), found});
        if (found->__metadata.GetCountLoop() == found->loop)
            found->__metadata.SetIsCancelled();
    };
}

platform::RoutineHandle startDelay(const std::shared_ptr<TimerId>& timer, platform::Routine routine)
{
    if (timer->hasOwner) {
        platform::Behaviour* owner = timer->owner.get();
        return owner ? owner->StartCoroutine(std::move(routine)) : platform::RoutineHandle{};
    }
    return CoroutineHandler::StartStaticCoroutine(std::move(routine));
}

void stopDelay(const std::shared_ptr<TimerId>& timer)
{
    if (!timer->__timerId)
        return;
    if (timer->hasOwner) {
        if (platform::Behaviour* owner = timer->owner.get())
            owner->StopCoroutine(timer->__timerId);
    } else {
        CoroutineHandler::StopStaticCoroutine(timer->__timerId);
    }
    // An empty handle makes a further stop do nothing, as when a paused timer is cancelled.
    timer->__timerId = {};
}

} // namespace

const std::map<int, std::shared_ptr<TimerId>>& Timer::timerIds()
{
    return registry().timers;
}
int Timer::countTimerId()
{
    return registry().count;
}

void Timer::ResetRegistry()
{
    registry().timers.clear();
    registry().registration.clear();
    registry().count = 0;
}

platform::Routine Timer::CoroutineDelay(double miliSeconds, std::function<void(int)> callback, int loop,
                                        double miliSecondsFirst)
{
    int fired = 0;
    const float firstWait = static_cast<float>(miliSecondsFirst) / 1000.0f;
    const float regularWait = static_cast<float>(miliSeconds) / 1000.0f;
    while (!(loop >= 1 && fired >= loop)) {
        float wait = 0;
        if (firstWait > 0 && fired == 0)
            wait = firstWait;
        else if (regularWait > 0)
            wait = regularWait;
        if (wait > 0)
            co_await platform::WaitForSeconds{wait};
        else if (loop <= 0)
            co_await platform::NextFrame{}; // an endless loop with no delay still yields each frame
        ++fired;
        if (callback)
            callback(fired);
    }
}

std::shared_ptr<TimerId> Timer::PerformWithDelay(double miliSeconds, Callback callback, int loop,
                                                 platform::Behaviour* owner)
{
    Registry& r = registry();
    auto timer = std::make_shared<TimerId>(owner, miliSeconds, loop, std::move(callback));
    timer->__metadata.index = r.count;
    timer->__metadata.timeStart = platform::Time::time;
    r.count += 1;
    if (miliSeconds > 0) {
        // The firing step registers the timer before the routine can first run.
        timer->__timerId = startDelay(timer, CoroutineDelay(miliSeconds, firingStep(timer), loop, 0));
        return timer;
    }
    if (timer->callback)
        timer->callback(EventTimer{0, timer});
    return timer;
}

void Timer::Pause(const std::shared_ptr<TimerId>& timer)
{
    if (!timer)
        return;
    auto found = lookUp(timer);
    auto& m = found->__metadata;
    if (!m.isPause() && !m.isCancelled()) {
        m.SetIsPause(true);
        m.SetTimePause(platform::Time::time);
        stopDelay(found);
    } else {
        platform::Log::Write("Timer with index " + std::to_string(m.GetIndex()) + " can't pause");
    }
}

void Timer::Resume(const std::shared_ptr<TimerId>& timer)
{
    if (!timer)
        return;
    auto found = lookUp(timer);
    auto& m = found->__metadata;
    if (m.isPause() && !m.isCancelled()) {
        m.SetIsPause(false);
        const float elapsed = m.calcTimePause() * 1000.0f;
        int remaining = found->loop;
        if (found->loop >= 1)
            remaining = std::max(1, found->loop - m.GetCountLoop());
        const double first = found->miliSeconds - elapsed;
        found->__timerId =
            startDelay(found, CoroutineDelay(found->miliSeconds, firingStep(found), remaining, first));
    } else {
        platform::Log::Write("Timer with index " + std::to_string(m.GetIndex()) + " can't resume");
    }
}

void Timer::Cancel(const std::shared_ptr<TimerId>& timer)
{
    if (!timer)
        return;
    auto found = lookUp(timer);
    if (found->__metadata.isCancelled())
        return;
    stopDelay(found);
    found->__metadata.SetIsCancelled();
}

} // namespace Library
