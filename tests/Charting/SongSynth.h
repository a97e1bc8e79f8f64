// A small song made sample by sample for the charting tests: a drum thump on every beat (louder on
// the bar's first), a held tone that changes every bar, and optional silence; the true beat times
// come along, so a test knows where every landing belongs.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace songsynth {

struct Song {
    double bpm = 120;
    double seconds = 30;
    double pauseFrom = -1, pauseTo = -1; // silence
    int sampleRate = 22050;
    bool tone = true; // false: the drum alone, a click track
};

inline std::vector<double> BeatTimes(const Song& song)
{
    std::vector<double> beats;
    for (double t = 0; t < song.seconds - 0.1; t += 60.0 / song.bpm)
        if (t < song.pauseFrom || t >= song.pauseTo)
            beats.push_back(t);
    return beats;
}

// How far t lies from the closest of beats (seconds).
inline double DistanceToNearestBeat(const std::vector<double>& beats, double t)
{
    double best = 1e9;
    for (double b : beats)
        best = std::min(best, std::abs(b - t));
    return best;
}

inline std::vector<int16_t> Samples(const Song& song)
{
    const double pi = 3.14159265358979;
    const size_t n = size_t(song.seconds * song.sampleRate);
    std::vector<double> mix(n, 0.0);
    const double period = 60.0 / song.bpm;
    uint32_t noise = 12345;
    int beat = 0;
    for (double b : BeatTimes(song)) {
        const double loud = beat++ % 4 == 0 ? 0.8 : 0.55;
        const size_t start = size_t(b * song.sampleRate);
        for (size_t i = 0; i < size_t(0.12 * song.sampleRate) && start + i < n; ++i) {
            const double t = double(i) / song.sampleRate;
            noise = noise * 1664525u + 1013904223u;
            const double hiss = (double(noise >> 8) / double(1u << 24) - 0.5) * std::exp(-t * 60);
            mix[start + i] += loud * (std::sin(2 * pi * 70 * t) * std::exp(-t * 25) + 0.6 * hiss);
        }
    }
    const double keys[] = {440, 494, 392, 523};
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / song.sampleRate;
        if (!song.tone || (t >= song.pauseFrom && t < song.pauseTo))
            continue;
        const double f = keys[size_t(t / (4 * period)) % 4];
        mix[i] += 0.12 * std::sin(2 * pi * f * t);
    }
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = int16_t(std::lround(std::max(-1.0, std::min(1.0, mix[i])) * 30000));
    return out;
}

// A PCM WAV; dataBytes, when given, is what the header announces instead of the real size.
inline void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int sampleRate,
                     uint32_t dataBytes = 0)
{
    const uint32_t size = dataBytes ? dataBytes : uint32_t(samples.size() * 2);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + size);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(uint32_t(sampleRate));
    u32(uint32_t(sampleRate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(size);
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
}

inline std::vector<double> WriteSong(const std::string& path, const Song& song)
{
    WriteWav(path, Samples(song), song.sampleRate);
    return BeatTimes(song);
}

} // namespace songsynth
