// Reader and chart-builder throughput on generated MIDI files of about 10 KB, 1 MB and 10 MB:
// sixteen tracks with running status, controllers, program changes, pitch bends, text and
// tempo meta events and system-exclusive blocks around key-45/39 marker notes.
// Set TAMBREL_BENCH_MIDI_OUT=DIR to also write the files (bench-10KB.mid, ...) for other tools.
#include "Library/MidiParser.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void varint(Bytes& out, uint32_t value)
{
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value);
    while (n--)
        out.push_back(groups[n] | (n ? 0x80 : 0));
}

void be(Bytes& out, uint32_t value, int size)
{
    for (int i = size - 1; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

struct Lcg {
    uint32_t state;
    uint32_t next() { return state = state * 1664525u + 1013904223u; }
    uint32_t below(uint32_t n) { return (next() >> 8) % n; }
};

Bytes trackBody(int index, size_t targetSize, Lcg& rng)
{
    Bytes b;
    auto meta = [&](uint8_t type, const std::string& text) {
        b.push_back(0xFF);
        b.push_back(type);
        varint(b, uint32_t(text.size()));
        b.insert(b.end(), text.begin(), text.end());
    };
    varint(b, 0);
    meta(3, "Track " + std::to_string(index));
    if (index == 0) {
        varint(b, 0);
        b.insert(b.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}); // 120 BPM
        varint(b, 0);
        b.insert(b.end(), {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
    }
    const uint8_t channel = uint8_t(index % 16);
    uint8_t status = 0;
    auto channelEvent = [&](uint8_t type, std::initializer_list<uint8_t> data) {
        uint8_t s = uint8_t(type | channel);
        if (s != status) // running status whenever the kind repeats
            b.push_back(status = s);
        b.insert(b.end(), data);
    };
    while (b.size() < targetSize) {
        varint(b, rng.below(8) == 0 ? 0 : 30 + rng.below(400));
        uint32_t pick = rng.below(100);
        if (pick < 70) {
            uint8_t key = rng.below(10) == 0 ? (rng.below(3) == 0 ? 39 : 45) : uint8_t(36 + rng.below(48));
            channelEvent(0x90, {key, uint8_t(rng.below(2) ? 0 : 40 + rng.below(80))});
        } else if (pick < 82) {
            channelEvent(0xB0, {uint8_t(rng.below(2) ? 7 : 64), uint8_t(rng.below(128))});
        } else if (pick < 88) {
            channelEvent(0xE0, {uint8_t(rng.below(128)), uint8_t(rng.below(128))});
        } else if (pick < 91) {
            channelEvent(0xC0, {uint8_t(rng.below(128))});
        } else if (pick < 95) {
            // Meta and sysex events keep the reader's running status as theirs; restate the
            // channel status after them so the next event is a channel event again.
            meta(pick < 93 ? 1 : 6, "marker " + std::to_string(rng.below(1000)));
            status = 0;
        } else if (pick < 98) {
            b.push_back(0xF0);
            uint32_t n = 4 + rng.below(24);
            varint(b, n + 1);
            for (uint32_t i = 0; i < n; ++i)
                b.push_back(uint8_t(rng.below(128)));
            b.push_back(0xF7);
            status = 0;
        } else {
            b.insert(b.end(), {0xFF, 0x59, 0x02, uint8_t(rng.below(8)), 0x00});
            status = 0;
        }
    }
    varint(b, 0);
    b.insert(b.end(), {0xFF, 0x2F, 0x00});
    return b;
}

Bytes generate(size_t size)
{
    const int tracks = 16;
    Lcg rng{uint32_t(size)};
    Bytes file{'M', 'T', 'h', 'd'};
    be(file, 6, 4);
    be(file, 1, 2);
    be(file, tracks, 2);
    be(file, 480, 2);
    for (int t = 0; t < tracks; ++t) {
        Bytes body = trackBody(t, size / tracks - 8, rng);
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        be(file, uint32_t(body.size()), 4);
        file.insert(file.end(), body.begin(), body.end());
    }
    return file;
}

const Bytes& fileOfSize(size_t size)
{
    static std::vector<std::pair<size_t, Bytes>> cache;
    for (auto& [s, bytes] : cache)
        if (s == size)
            return bytes;
    cache.emplace_back(size, generate(size));
    const Bytes& bytes = cache.back().second;
    if (const char* dir = std::getenv("TAMBREL_BENCH_MIDI_OUT")) {
        std::string name = size >= 10000000 ? "10MB" : size >= 1000000 ? "1MB" : "10KB";
        std::ofstream(std::string(dir) + "/bench-" + name + ".mid", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return bytes;
}

void BM_Reader(benchmark::State& state)
{
    const Bytes& data = fileOfSize(size_t(state.range(0)));
    size_t events = 0;
    for (auto _ : state) {
        Library::MidiFile file(data);
        events = 0;
        for (const auto& t : file.Tracks)
            events += t.MidiEvents.size() + t.TextEvents.size();
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.counters["events"] = double(events);
}

void BM_ReaderAndChart(benchmark::State& state)
{
    const Bytes& data = fileOfSize(size_t(state.range(0)));
    size_t beats = 0;
    for (auto _ : state) {
        Library::MidiParser parser(data);
        beats = parser.Beats.size();
        benchmark::DoNotOptimize(beats);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.counters["beats"] = double(beats);
}

} // namespace

BENCHMARK(BM_Reader)->Arg(10'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderAndChart)->Arg(10'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
