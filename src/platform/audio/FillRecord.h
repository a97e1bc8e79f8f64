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

// The sound a device still holds queued when it notes a fill, in sample frames: what it takes then
// sounds that much later. SDL2 passes on no latency figure of the driver or the sound server, so the
// device's buffer stands for it, the fill's length: SDL asks PulseAudio for a latency of one buffer
// (a fill sounds 22.8 ms after it is noted with 23.2 ms buffers) and keeps ALSA two periods deep.
double QueuedFrames(const DeviceFill& last);

// Where the speaker stands, in sample frames mixed, `now` on the wall clock after the `last` fill.
// The device takes each buffer when it has room for it and takes it in real time, `rate` sample
// frames a second, from its first frame on through it (a device that stops asking holds at its end);
// the speaker plays QueuedFrames behind what the device has taken. A fill that comes more than two
// of its lengths after the one before (a sound server that has not started yet) only queues: the
// device stands at its start until the next fill.
double SpeakerFrames(const DeviceFill& last, double now, double rate);

// Where the speaker stood at `when`, told afterwards from the fills seen around it (in order, a fill
// after `when` among them): the device takes the mix at `rate` and had taken all before a fill when
// it asked for it, and the speaker plays QueuedFrames behind. False while no fill after `when` has
// been seen or `when` is before the first.
bool HeardFrames(const std::vector<DeviceFill>& seen, double when, double rate, double& frames);

} // namespace platform
