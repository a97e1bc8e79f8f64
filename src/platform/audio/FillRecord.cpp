// FillRecord: the device's fills, written by SDL's audio thread and read by the game.
#include "platform/audio/FillRecord.h"

#include <algorithm>

namespace platform {

namespace {

// Fills this many of their lengths apart or closer find a device that is playing.
constexpr double steadyFills = 2.0;

} // namespace

void FillRecord::Add(uint32_t frames, double when)
{
    // One writer: the sequence turns odd, the values change, the sequence turns even again.
    const uint64_t s = sequence.load(std::memory_order_relaxed);
    sequence.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    previousAt.store(s == 0 ? -1.0 : at.load(std::memory_order_relaxed), std::memory_order_relaxed);
    total.store(total.load(std::memory_order_relaxed) + frames, std::memory_order_relaxed);
    length.store(frames, std::memory_order_relaxed);
    at.store(when, std::memory_order_relaxed);
    sequence.store(s + 2, std::memory_order_release);
}

DeviceFill FillRecord::Last() const
{
    DeviceFill f;
    for (;;) {
        const uint64_t before = sequence.load(std::memory_order_acquire);
        f.frames = total.load(std::memory_order_relaxed);
        f.length = length.load(std::memory_order_relaxed);
        f.at = at.load(std::memory_order_relaxed);
        f.previousAt = previousAt.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        const uint64_t after = sequence.load(std::memory_order_relaxed);
        if (before == after && before % 2 == 0) {
            f.count = before / 2;
            return f;
        }
    }
}

void FillRecord::Clear()
{
    sequence.store(0);
    total.store(0);
    length.store(0);
    at.store(0);
    previousAt.store(-1);
}

double QueuedFrames(const DeviceFill& last)
{
    return last.length;
}

double SpeakerFrames(const DeviceFill& last, double now, double rate)
{
    const double start = static_cast<double>(last.frames) - last.length;
    const bool playing =
        last.previousAt >= 0 && last.at - last.previousAt <= steadyFills * last.length / rate;
    const double taken =
        playing ? start + std::clamp((now - last.at) * rate, 0.0, static_cast<double>(last.length)) : start;
    return taken - QueuedFrames(last);
}

bool HeardFrames(const std::vector<DeviceFill>& seen, double when, double rate, double& frames)
{
    const auto next = std::upper_bound(seen.begin(), seen.end(), when,
                                       [](double t, const DeviceFill& f) { return t < f.at; });
    if (next == seen.begin() || next == seen.end())
        return false;
    const DeviceFill& before = *(next - 1);
    // At the next fill the device had played out everything mixed before it; back from there at its
    // rate, but never before where it stood at the fill before.
    const double atNext = static_cast<double>(next->frames) - next->length;
    const double taken =
        std::max(static_cast<double>(before.frames) - before.length, atNext - (next->at - when) * rate);
    frames = taken - QueuedFrames(before);
    return true;
}

} // namespace platform
