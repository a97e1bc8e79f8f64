// Routine: the engine's asynchronous routines as C++20 coroutines. A routine runs on a host
// behaviour until its first wait, resumes on later frames of the main thread, and ends with its
// host's destruction or deactivation.
//
//   Routine Blink(Image* img) { while (true) { co_await WaitForSeconds{0.5f}; ... } }
//   host->StartCoroutine(Blink(img));
//
// A routine may `co_await` another Routine: the inner one starts at once and the outer resumes
// when it has finished.
//
// GCC 12 destroys twice a lambda temporary whose captures have destructors when it is written
// inside a co_await expression. Name such a condition first:
//   auto done = [request] { return request->isDone(); };
//   co_await WaitUntil { done };
// Lambdas that capture only references or pointers are safe inline.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace platform {

class Behaviour;

struct WaitForSeconds {
    float seconds; // scaled game time
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct NextFrame {};
struct EndOfFrame {};
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitWhile {
    std::function<bool()> condition;
};

class Routine {
public:
    enum class WaitKind { None, NextFrame, Seconds, Realtime, EndOfFrame, Until };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;          // clock value at which a timed wait ends
        int64_t suspendedFrame = 0; // a wait never ends in the frame it began
        std::function<bool()> condition;
        std::coroutine_handle<promise_type> child; // a routine awaited by this one, not yet started

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(EndOfFrame);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(WaitWhile w);
        std::suspend_always await_transform(Routine&& inner);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle); }
    Handle release() { return std::exchange(handle, {}); }

private:
    Handle handle;
};

// Identifies one started routine; stopping a finished or unknown routine does nothing.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// The scheduler behind StartCoroutine. The main loop calls RunFrame after Update and RunEndOfFrame
// after LateUpdate.
class Routines {
public:
    static RoutineHandle Start(Behaviour* host, Routine routine);
    static void Stop(RoutineHandle handle);
    static void StopAll(const Behaviour* host);
    static bool IsRunning(RoutineHandle handle);
    static int Count();
    static void RunFrame();
    static void RunEndOfFrame();
    static void Clear(); // drops every routine (process shutdown, tests)
};

} // namespace platform
