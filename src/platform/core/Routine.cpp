// Routine: the coroutine promise and the per-frame scheduler that resumes routines whose wait is over.
#include "platform/core/Routine.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace platform {

// Runs coroutines as tasks, each holding a stack of coroutine frames with the innermost awaited
// routine last. A co_await records in the promise what the routine waits for, and the two passes
// per frame test that record on the top of each stack and step the tasks that are ready. Stopping
// only marks a task; its frames are destroyed when a pass ends and sweeps the list. An exception
// is logged and ends just the routine that threw, so a routine awaiting it carries on as if it had
// returned.
void Routine::promise_type::unhandled_exception()
{
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Write(std::string("Routine error: ") + e.what());
    } catch (...) {
        Log::Write("Routine error: unknown exception");
    }
}

namespace {

std::suspend_always suspendFor(Routine::promise_type& p, Routine::WaitKind kind, double until = 0)
{
    p.wait = kind;
    p.until = until;
    // Remembering the frame keeps a condition that is already true, or a wait of zero seconds,
    // from resuming in the same frame.
    p.suspendedFrame = Time::frameCount;
    return {};
}

} // namespace

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w)
{
    return suspendFor(*this, WaitKind::Seconds, Time::timeAsDouble + w.seconds);
}

std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w)
{
    return suspendFor(*this, WaitKind::Realtime, Time::unscaledTimeAsDouble + w.seconds);
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) { return suspendFor(*this, WaitKind::NextFrame); }
std::suspend_always Routine::promise_type::await_transform(EndOfFrame) { return suspendFor(*this, WaitKind::EndOfFrame); }

std::suspend_always Routine::promise_type::await_transform(WaitUntil w)
{
    condition = std::move(w.condition);
    return suspendFor(*this, WaitKind::Until);
}

std::suspend_always Routine::promise_type::await_transform(WaitWhile w)
{
    auto c = std::move(w.condition);
    // Waiting while a condition holds is stored as waiting until its negation holds, so the
    // scheduler needs one kind of wait for both.
    condition = [c = std::move(c)] { return !c(); };
    return suspendFor(*this, WaitKind::Until);
}

// The awaited routine is only parked here, and its frame now belongs to this promise until step()
// moves it onto the task's stack and resumes it.
std::suspend_always Routine::promise_type::await_transform(Routine&& inner)
{
    child = inner.release();
    wait = WaitKind::None;
    return {};
}

Routine& Routine::operator=(Routine&& other) noexcept
{
    if (this != &other) {
        if (handle)
            handle.destroy();
        handle = std::exchange(other.handle, {});
    }
    return *this;
}

// Destroys the frame only if it is still owned; release() empties the handle once a task or an
// awaiting routine takes the frame over.
Routine::~Routine()
{
    if (handle)
        handle.destroy();
}

namespace {

struct Task {
    uint64_t id = 0;
    // Compared by address and not dereferenced here, so it may outlast the host.
    const Behaviour* hostPtr = nullptr;
    std::shared_ptr<LifeToken> hostLife; // null for a routine without host
    std::vector<Routine::Handle> stack;  // innermost routine last
    bool finished = false;

    ~Task()
    {
        // Innermost first, so an inner frame that refers to locals of the routine awaiting it goes
        // before them.
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            it->destroy();
    }
};

struct Scheduler {
    // Held by pointer so that a Task stays at its address when a routine starts another one and
    // the vector grows.
    std::vector<std::unique_ptr<Task>> tasks;
    uint64_t nextId = 1;
    bool running = false;
};

Scheduler& scheduler()
{
    static Scheduler s;
    return s;
}

// Resumes the task's innermost routine and carries on through finished and newly awaited routines
// until one waits or the task ends.
void step(Task& task)
{
    while (!task.stack.empty() && !task.finished) {
        Routine::Handle top = task.stack.back();
        top.resume();
        // A stopped task keeps its frames here, because the code that called Stop may still be on
        // one of them; the sweep destroys them.
        if (task.finished)
            return; // stopped from inside its own step
        if (top.done()) {
            top.destroy();
            task.stack.pop_back();
            if (task.stack.empty())
                task.finished = true;
            // Going round again resumes the awaiting routine in the same frame its inner one
            // finished.
            continue;
        }
        auto& p = top.promise();
        if (p.child) {
            // Taking the child out of the promise leaves it empty, so the outer routine's next
            // wait is not mistaken for another await of a routine.
            task.stack.push_back(std::exchange(p.child, {}));
            continue;
        }
        return;
    }
}

bool hostAlive(const Task& t) { return !t.hostLife || t.hostLife->alive; }

bool ready(const Routine::promise_type& p, bool endOfFrame)
{
    using K = Routine::WaitKind;
    // No frame check here: an end-of-frame wait begun during the update ends in the same frame.
    if (endOfFrame)
        return p.wait == K::EndOfFrame;
    if (p.wait == K::EndOfFrame)
        return false;
    // A NextFrame wait begun in frame 10 is refused while the count is 10 and passes at 11.
    if (p.suspendedFrame >= Time::frameCount)
        return false;
    switch (p.wait) {
    case K::None:
    case K::NextFrame:
        return true;
    case K::Seconds:
        return Time::timeAsDouble >= p.until - 1e-6; // absorbs the float rounding of wait lengths
    case K::Realtime:
        return Time::unscaledTimeAsDouble >= p.until - 1e-6;
    case K::Until:
        return !p.condition || p.condition();
    default:
        return true;
    }
}

void run(bool endOfFrame)
{
    Scheduler& s = scheduler();
    // Routines started during this pass wait for the next one; ids grow, so a bound suffices.
    const uint64_t bound = s.nextId;
    // Indexed rather than iterated, since a step may start routines and reallocate the vector.
    for (size_t i = 0; i < s.tasks.size(); ++i) {
        Task* t = s.tasks[i].get();
        if (t->finished || t->id >= bound || !hostAlive(*t))
            continue;
        if (t->stack.empty() || !ready(t->stack.back().promise(), endOfFrame))
            continue;
        step(*t);
    }
    std::erase_if(s.tasks, [](const std::unique_ptr<Task>& t) { return t->finished || !hostAlive(*t); });
}

Task* find(uint64_t id)
{
    for (auto& t : scheduler().tasks)
        if (t->id == id)
            return t.get();
    return nullptr;
}

} // namespace

RoutineHandle Routines::Start(Behaviour* host, Routine routine)
{
    if (!routine.valid())
        return {};
    Scheduler& s = scheduler();
    auto task = std::make_unique<Task>();
    task->id = s.nextId++;
    task->hostPtr = host;
    // Sharing the token keeps the alive flag readable after the host itself is gone.
    if (host)
        task->hostLife = host->lifeToken();
    task->stack.push_back(routine.release());
    Task* raw = task.get();
    // The task joins the list before its first step, so a lookup by id from inside that step finds
    // it.
    s.tasks.push_back(std::move(task));
    // A routine runs at once up to its first wait, as the game expects of StartCoroutine.
    step(*raw);
    return RoutineHandle { raw->id };
}

void Routines::Stop(RoutineHandle handle)
{
    // The frames are destroyed when the task is swept, never while one may still be running.
    if (Task* t = find(handle.id))
        t->finished = true;
}

void Routines::StopAll(const Behaviour* host)
{
    // The life check matters because a new behaviour may be allocated at a dead host's address;
    // the dead host's tasks are left to the sweep.
    for (auto& t : scheduler().tasks)
        if (t->hostPtr == host && hostAlive(*t))
            t->finished = true;
}

bool Routines::IsRunning(RoutineHandle handle)
{
    Task* t = find(handle.id);
    return t && !t->finished && hostAlive(*t);
}

int Routines::Count()
{
    int n = 0;
    for (auto& t : scheduler().tasks)
        if (!t->finished && hostAlive(*t))
            ++n;
    return n;
}

void Routines::RunFrame() { run(false); }
void Routines::RunEndOfFrame() { run(true); }

// Destroys the frames at once instead of marking them, so it must not be called from inside a
// running routine.
void Routines::Clear() { scheduler().tasks.clear(); }

} // namespace platform
