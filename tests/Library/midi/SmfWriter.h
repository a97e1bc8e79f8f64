// Small helpers that write Standard MIDI File bytes for the reader and chart tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace smf {

using Bytes = std::vector<uint8_t>;

// Assembles a MIDI file in memory from the inside out. TrackBody gathers one track's events, and
// its conversion to Bytes passes the result to file(), which writes the header and then wraps each
// body in a chunk whose length comes from the body's size. Events have to be added in rising tick
// order, since each one stores just its distance from the event before it.
inline void varint(Bytes& out, uint32_t value)
{
    // Five groups of 7 bits hold 35 bits, enough for any uint32_t.
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value);
    // Groups were stored low end first, so they go out backwards, with the top bit set on all but
    // the last byte: 480 becomes 0x83 0x60.
    while (n--)
        out.push_back(groups[n] | (n ? 0x80 : 0));
}

inline void be(Bytes& out, uint32_t value, int size)
{
    for (int i = size - 1; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline Bytes header(int format, int tracks, int division)
{
    Bytes out{'M', 'T', 'h', 'd'};
    be(out, 6, 4);
    be(out, format, 2);
    be(out, tracks, 2);
    be(out, division, 2);
    return out;
}

inline Bytes chunk(const Bytes& body)
{
    Bytes out{'M', 'T', 'r', 'k'};
    be(out, uint32_t(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes file(const std::vector<Bytes>& trackBodies, int division = 480, int format = 1)
{
    Bytes out = header(format, int(trackBodies.size()), division);
    for (const Bytes& body : trackBodies) {
        Bytes c = chunk(body);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

// A track body built event by event, with absolute ticks turned into delta times.
class TrackBody {
public:
    TrackBody& raw(std::initializer_list<uint8_t> bytes)
    {
        body.insert(body.end(), bytes);
        return *this;
    }
    TrackBody& at(uint32_t tick)
    {
        // The subtraction is unsigned, so a tick below last would wrap to a huge delta.
        varint(body, tick - last);
        last = tick;
        return *this;
    }
    TrackBody& tempo(uint32_t tick, uint32_t microseconds)
    {
        at(tick).raw({0xFF, 0x51, 0x03});
        be(body, microseconds, 3);
        return *this;
    }
    // Integer division drops the fraction; 120 bpm gives 500000. A bpm of 0 is not allowed.
    TrackBody& tempoBpm(uint32_t tick, int bpm) { return tempo(tick, 60000000 / bpm); }
    TrackBody& noteOn(uint32_t tick, uint8_t key, uint8_t velocity = 100, uint8_t channel = 0)
    {
        return at(tick).raw({uint8_t(0x90 | channel), key, velocity});
    }
    TrackBody& noteOff(uint32_t tick, uint8_t key, uint8_t channel = 0)
    {
        return at(tick).raw({uint8_t(0x80 | channel), key, 0});
    }
    TrackBody& text(uint32_t tick, uint8_t type, const std::string& value)
    {
        at(tick).raw({0xFF, type});
        varint(body, uint32_t(value.size()));
        body.insert(body.end(), value.begin(), value.end());
        return *this;
    }
    // Reusing last gives a delta of 0. file() does not add this event, so the caller must.
    TrackBody& endOfTrack() { return at(last).raw({0xFF, 0x2F, 0x00}); }
    operator Bytes() const { return body; }

private:
    Bytes body;
    uint32_t last = 0;
};

} // namespace smf
