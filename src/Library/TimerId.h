// TimerId: the handle of one delayed or repeating call, with its fixed delay, loop count, callback
// and owner, and the mutable bookkeeping (MetaData) that pause, resume and cancel work on.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

#include <functional>
#include <memory>

namespace Library {

class TimerId;

namespace TimerTypes {
struct EventTimer {
    int count = 0;                   // firings so far, this one included; 0 for an immediate call
    std::shared_ptr<TimerId> source; // the timer that fired
};
} // namespace TimerTypes

class TimerId {
public:
    using Callback = std::function<void(const TimerTypes::EventTimer&)>;

    class MetaData {
    public:
        int index = 0;
        float timeStart = 0;
        float timePause = 0;
        bool _isPause = false;
        bool _isCancelled = false;
        int countLoop = 0;

        void SetIsPause(bool value) { _isPause = value; }
        bool isPause() const { return _isPause; }
        void SetIsCancelled() { _isCancelled = true; }
        bool isCancelled() const { return _isCancelled; }
        void SetTimePause(float value) { timePause = value; }
        float calcTimePause() const { return timePause - timeStart; }
        void SetCountLoop() { ++countLoop; }
        int GetCountLoop() const { return countLoop; }
        int GetIndex() const { return index; }
    };

    TimerId(platform::Behaviour* timerOwner, double delayMs, int loopCount, Callback cb)
        : owner(timerOwner), hasOwner(timerOwner != nullptr), miliSeconds(delayMs), loop(loopCount),
          callback(std::move(cb))
    {
    }

    platform::Ref<platform::Behaviour> owner;
    bool hasOwner = false; // an owner was given (it may since have been destroyed)
    platform::RoutineHandle __timerId;
    MetaData __metadata;
    const double miliSeconds;
    const int loop;
    const Callback callback;
};

} // namespace Library
