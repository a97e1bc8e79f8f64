// ChartBuilder: chart MIDI files written by the game's tests and by the chart sweep
// (tools/runs/sweep_runs.py): landings at given times, a long even course, and courses whose first
// landing comes early.
#pragma once

#include "Library/midi/SmfWriter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace gametest {

// A chart event: a beat at `ms` with the given key numbers.
struct ChartBeat {
    int ms;
    std::vector<int> keys;
};

// A format-0 file at 1 ms a tick (division 480, 480000 µs a quarter note).
inline smf::Bytes chartMidi(const std::vector<ChartBeat>& beats)
{
    smf::TrackBody body;
    body.tempo(0, 480000);
    struct Ev {
        uint32_t tick;
        bool on;
        int key;
    };
    std::vector<Ev> events;
    for (const auto& b : beats)
        for (int k : b.keys) {
            events.push_back({uint32_t(b.ms), true, k});
            events.push_back({uint32_t(b.ms + 5), false, k});
        }
    std::stable_sort(events.begin(), events.end(), [](const Ev& a, const Ev& b) { return a.tick < b.tick; });
    for (const auto& e : events) {
        body.at(e.tick).raw({uint8_t(e.on ? 0x90 : 0x80), uint8_t(e.key), uint8_t(e.on ? 100 : 0)});
    }
    body.endOfTrack();
    return smf::file({smf::Bytes(body)}, 480, 0);
}

// Landings at the given times (key 45; the first beat is a landing whatever it holds).
inline std::vector<ChartBeat> landings(const std::vector<int>& ms)
{
    std::vector<ChartBeat> out;
    for (int t : ms)
        out.push_back({t, {45}});
    return out;
}

// Beat 0, then `count` - 1 landings every 500 ms from 2 s on: a long, even course.
inline std::vector<ChartBeat> steadyLandings(int count = 40)
{
    std::vector<int> ms{0};
    for (int i = 1; i < count; ++i)
        ms.push_back(2000 + (i - 1) * 500);
    return landings(ms);
}

// 120 BPM from the first landing on: 30 landings 500 ms apart after beat 0.
inline std::vector<int> beatsFrom(int firstMs)
{
    std::vector<int> ms{0};
    for (int i = 0; i < 30; ++i)
        ms.push_back(firstMs + i * 500);
    return ms;
}

} // namespace gametest
