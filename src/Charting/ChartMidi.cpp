// ChartMidi: the game times the whole chart with one whole-number tempo, so every note is placed
// by converting its time in seconds to ticks at exactly the scale the chart reader uses.
#include "Charting/ChartMidi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>

namespace Charting {
namespace {

// Turns a ChartPlan, whose times are in seconds, into the bytes of a MIDI file. WriteChartMidi
// first fixes the tempo, then derives from it the one seconds-to-ticks conversion that melody and
// markers share. Each TrackEvents collects events at absolute ticks in whatever order they are
// added; chunk() then sorts them, turns them into delta times and wraps them with their length.
// The header and the finished chunks are joined last.
constexpr int TicksPerQuarter = 960;

using Bytes = std::vector<unsigned char>;

// Splits the value into 7-bit groups, lowest first, then writes them in reverse with the top bit
// set on all but the last. 960 gives groups 0x40 and 7, written as 87 40; zero still takes one
// byte.
void varint(Bytes& out, uint32_t value)
{
    unsigned char groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value);
    while (n--)
        out.push_back(groups[n] | (n ? 0x80 : 0));
}

void bigEndian(Bytes& out, uint32_t value, int size)
{
    for (int i = size - 1; i >= 0; --i)
        out.push_back((unsigned char)(value >> (8 * i)));
}

// Events of one track as (tick, order, bytes); note-offs sort before note-ons at one tick.
struct TrackEvents {
    std::vector<std::tuple<uint32_t, int, Bytes>> events;
    void add(uint32_t tick, int order, Bytes data) { events.emplace_back(tick, order, std::move(data)); }
    void name(const std::string& text)
    {
        Bytes data{0xFF, 0x03};
        varint(data, uint32_t(text.size()));
        data.insert(data.end(), text.begin(), text.end());
        add(0, 0, data);
    }
    void note(uint32_t tick, uint32_t length, int channel, int key, int velocity)
    {
        add(tick, 2, {(unsigned char)(0x90 | channel), (unsigned char)key, (unsigned char)velocity});
        // At least one tick long: a note-off at its own note-on's tick would sort before it and
        // leave the note sounding.
        add(tick + std::max(1u, length), 1, {(unsigned char)(0x80 | channel), (unsigned char)key, 0});
    }
    Bytes chunk()
    {
        // Stable, so events equal in tick and order keep the sequence they were added in, which
        // leaves the track name first.
        std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
            return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
        });
        Bytes body;
        uint32_t now = 0;
        for (const auto& [tick, order, data] : events) {
            // The subtraction is unsigned and relies on the sort above: a tick smaller than the
            // last would wrap.
            varint(body, tick - now);
            body.insert(body.end(), data.begin(), data.end());
            now = tick;
        }
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        Bytes out{'M', 'T', 'r', 'k'};
        bigEndian(out, uint32_t(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
};

} // namespace

std::vector<unsigned char> WriteChartMidi(const ChartPlan& plan)
{
    // The reader keeps the tempo in 8 bits, so it stays a whole number below 256.
    const int bpm = std::clamp(int(std::lround(plan.tempo)), 30, 250);
    const uint32_t microsPerQuarter = uint32_t(60000000 / bpm);
    // Uses the truncated microseconds written to the file, not the BPM, so rounding does not build
    // up as drift. At 120 BPM a second is 1920 ticks.
    const double msPerTick = double(microsPerQuarter) / 1000.0 / TicksPerQuarter;
    auto tick = [&](double seconds) { return uint32_t(std::lround(seconds * 1000.0 / msPerTick)); };

    TrackEvents conductor;
    conductor.name("tempo");
    Bytes tempo{0xFF, 0x51, 0x03};
    bigEndian(tempo, microsPerQuarter, 3);
    conductor.add(0, 0, tempo);
    conductor.add(0, 0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});

    TrackEvents melody;
    melody.name("melody");
    melody.add(0, 0, {0xC0, 0x00});
    for (const MelodyNote& n : plan.melody)
        melody.note(tick(n.start), tick(n.end) - tick(n.start), 0, n.key, n.velocity);

    TrackEvents markers;
    markers.name("markers");
    const uint32_t markLength = TicksPerQuarter / 8;
    for (double t : plan.landings)
        markers.note(tick(t), markLength, 15, LandingKey, 100);
    for (double t : plan.cameraMarkers)
        markers.note(tick(t), markLength, 15, CameraKey, 100);

    Bytes out{'M', 'T', 'h', 'd'};
    bigEndian(out, 6, 4);
    bigEndian(out, 1, 2);
    // Must agree with the loop below, which leaves out an empty melody track.
    bigEndian(out, plan.melody.empty() ? 2 : 3, 2);
    bigEndian(out, TicksPerQuarter, 2);
    for (TrackEvents* track : {&conductor, &melody, &markers}) {
        if (track == &melody && plan.melody.empty())
            continue;
        Bytes c = track->chunk();
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

} // namespace Charting
