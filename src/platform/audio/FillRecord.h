// FillRecord: when the sound device last took a buffer from the mixer and how many sample frames it
// has taken in all, and what the speaker plays as those fills tell. SDL's audio thread adds each fill
// as it happens; the game reads the last one without a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace platform {

// One fill of the device's buffer, timed on the wall clock (Audio::Clock).
struct DeviceFill {
    uint64_t count = 0;     // fills so far, this one included (0: none yet)
    uint64_t frames = 0;    // sample frames mixed in all, this fill's included
    uint32_t length = 0;    // sample frames of this fill
    double at = 0;          // when it was mixed
    double previousAt = -1; // when the fill before it was mixed (-1: none)
};

class FillRecord {
public:
    // The audio thread, once a fill: `frames` more sample frames mixed at wall seconds `at`. Writes
    // only this record's own atomics: a sequence count odd while a fill is being written.
    void Add(uint32_t frames, double at);
    // The last fill, read whole: a read that overlapped a write is taken again.
    DeviceFill Last() const;
    // Back to no fill at all (the device closed; never while it runs).
    void Clear();

private:
    std::atomic<uint64_t> sequence{0};
    std::atomic<uint64_t> total{0};
    std::atomic<uint32_t> length{0};
    std::atomic<double> at{0};
    std::atomic<double> previousAt{-1};
};

// Where the speaker stands, in sample frames mixed, `now` on the wall clock after the `last` fill.
// The device plays each buffer after it takes it and has played it out when it asks for the next,
// `rate` sample frames a second: the speaker stands at the fill's first frame and moves on in real
// time through it (a device that stops asking holds the position at its end). A fill that comes
// more than two of its lengths after the one before (a sound server that has not started yet) only
// queues: the speaker stands at its start until the next fill.
double SpeakerFrames(const DeviceFill& last, double now, double rate);

// Where the speaker stood at `when`, told afterwards from the fills seen around it (in order, a fill
// after `when` among them): it plays at `rate` and had played out all before a fill when it asked
// for it. False while no fill after `when` has been seen or `when` is before the first.
bool HeardFrames(const std::vector<DeviceFill>& seen, double when, double rate, double& frames);

} // namespace platform
