// Reader and chart-builder throughput, steady (in one process) and cold (a fresh process per
// chart, with its peak memory), on generated files: "mixed" (sixteen tracks with running status,
// controllers, program changes, pitch bends, text, tempo and system-exclusive events around
// key-45/39 markers) at 1 MB and 10 MB, "dense" (eight tracks of close notes) at 600 KB and
// 10 MB, and many short tracks (30,000 of 20 notes; 65,534 of 8, which with the tempo track is
// the most a file can hold).
// The tool's start-up is a whole-process figure: time `tambrel-tool check-chart` on a demo song
// against `midicsv` on the same file (both installed by scripts/install-deps.sh), e.g. with
// /usr/bin/time over many runs.
// Set TAMBREL_BENCH_MIDI_OUT=DIR to also write the files (bench-dense-10000KB.mid, ...) for other tools.
#include "Library/MidiParser.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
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

void appendTrack(Bytes& file, const Bytes& body)
{
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    be(file, uint32_t(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
}

Bytes header(int tracks)
{
    Bytes file{'M', 'T', 'h', 'd'};
    be(file, 6, 4);
    be(file, 1, 2);
    be(file, uint32_t(tracks), 2);
    be(file, 480, 2);
    return file;
}

// Sixteen tracks of everything a song file holds, notes about 70 % of the events.
Bytes mixed(size_t size)
{
    const int tracks = 16;
    Lcg rng{uint32_t(size)};
    Bytes file = header(tracks);
    for (int t = 0; t < tracks; ++t)
        appendTrack(file, trackBody(t, size / tracks - 8, rng));
    return file;
}

// Eight dense tracks of notes under running status, a few ticks apart, with a controller now and
// then: the shape of a busy arrangement, where most bytes are note-ons and note-offs.
Bytes dense(size_t size)
{
    const int tracks = 8;
    Lcg rng{uint32_t(size) ^ 0x5eedu};
    Bytes file = header(tracks);
    for (int t = 0; t < tracks; ++t) {
        Bytes b;
        if (t == 0)
            b.insert(b.end(), {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
        uint8_t status = 0;
        auto event = [&](uint8_t s, std::initializer_list<uint8_t> data) {
            if (s != status)
                b.push_back(status = s);
            b.insert(b.end(), data);
        };
        while (b.size() < size / tracks - 16) {
            varint(b, rng.below(4) == 0 ? 0 : 10 + rng.below(110));
            if (rng.below(20) == 0) {
                event(uint8_t(0xB0 | t), {64, uint8_t(rng.below(128))});
                varint(b, 0);
            }
            const uint8_t key = rng.below(12) == 0 ? 45 : uint8_t(30 + rng.below(60));
            // Two in five are note-offs written as velocity-0 note-ons.
            event(uint8_t(0x90 | t), {key, uint8_t(rng.below(5) < 2 ? 0 : 30 + rng.below(90))});
        }
        b.insert(b.end(), {0x00, 0xFF, 0x2F, 0x00});
        appendTrack(file, b);
    }
    return file;
}

// A tempo track and then tracks of a few notes each, taking turns 60 ticks (62.5 ms) apart, so no
// two notes fall within 50 ms of each other and nothing merges: the chart holds a beat for every
// note, the worst case for folding the tracks in one by one.
Bytes manyTracks(int tracks, int notesPerTrack)
{
    Bytes file = header(tracks + 1);
    appendTrack(file, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00});
    const uint32_t turn = 60, held = 10;
    for (int t = 0; t < tracks; ++t) {
        Bytes b;
        uint32_t last = 0;
        for (int n = 0; n < notesPerTrack; ++n) {
            const uint32_t tick = (uint32_t(n) * uint32_t(tracks) + uint32_t(t)) * turn;
            const uint8_t key = n % 3 == 0 ? 45 : uint8_t(36 + (t + n) % 48);
            varint(b, tick - last);
            if (n == 0)
                b.push_back(uint8_t(0x90 | (t % 16)));
            b.insert(b.end(), {key, 100});
            varint(b, held);
            b.insert(b.end(), {key, 0}); // the note-off as a velocity-0 note-on
            last = tick + held;
        }
        b.insert(b.end(), {0x00, 0xFF, 0x2F, 0x00});
        appendTrack(file, b);
    }
    return file;
}

enum Shape { Mixed, Dense, ManyTracks };

// The file of a benchmark's arguments: (Mixed or Dense, bytes) or (ManyTracks, tracks, notes).
const Bytes& fileFor(const benchmark::State& state)
{
    static std::map<std::pair<int64_t, int64_t>, Bytes> cache;
    const int64_t shape = state.range(0), a = state.range(1), b = state.range(2);
    const auto key = std::make_pair(shape, shape == ManyTracks ? a * 1000 + b : a);
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    Bytes bytes = shape == Mixed   ? mixed(size_t(a))
                  : shape == Dense ? dense(size_t(a))
                                   : manyTracks(int(a), int(b));
    if (const char* dir = std::getenv("TAMBREL_BENCH_MIDI_OUT")) {
        const std::string name = shape == ManyTracks ? "tracks-" + std::to_string(a) + "x" + std::to_string(b)
                                                     : std::string(shape == Mixed ? "mixed-" : "dense-") +
                                                           std::to_string(a / 1000) + "KB";
        std::ofstream(std::string(dir) + "/bench-" + name + ".mid", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return cache.emplace(key, std::move(bytes)).first->second;
}

long residentKB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0)
            return std::atol(line.c_str() + n);
    return 0;
}

void BM_Reader(benchmark::State& state)
{
    const Bytes& data = fileFor(state);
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

// The chart again and again in one process: the allocator and the chart builder's scratch have
// their memory at hand.
void BM_Chart(benchmark::State& state)
{
    const Bytes& data = fileFor(state);
    size_t beats = 0;
    for (auto _ : state) {
        Library::MidiParser parser(data);
        beats = parser.Beats.size();
        benchmark::DoNotOptimize(beats);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.counters["beats"] = double(beats);
}

// Each chart in a process of its own, forked with the bytes already in memory, as the game's
// first chart of a session is: every page of the result is faulted in fresh. The child reports
// its time and how far its resident memory rose above what it started with (the input included
// in neither).
void BM_ChartCold(benchmark::State& state)
{
    const Bytes& data = fileFor(state);
    double peakMB = 0, beats = 0;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe failed");
            break;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            // Free heap pages shared with the parent are given back, so the chart faults in fresh
            // pages as a new process does rather than copying the parent's; then the peak starts
            // at what the child holds.
            malloc_trim(0);
            std::ofstream("/proc/self/clear_refs") << "5";
            const long before = residentKB("VmRSS:");
            const auto start = std::chrono::steady_clock::now();
            Library::MidiParser parser(data);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double report[3] = {seconds, double(residentKB("VmHWM:") - before) / 1024,
                                      double(parser.Beats.size())};
            ssize_t written = write(fds[1], report, sizeof report);
            _exit(written == sizeof report ? 0 : 1);
        }
        close(fds[1]);
        double report[3] = {0, 0, 0};
        const bool ok = read(fds[0], report, sizeof report) == sizeof report;
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!ok) {
            state.SkipWithError("the child failed");
            break;
        }
        state.SetIterationTime(report[0]);
        peakMB = std::max(peakMB, report[1]);
        beats = report[2];
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.counters["peakMB"] = peakMB;
    state.counters["beats"] = beats;
}

void fileSizes(benchmark::internal::Benchmark* b)
{
    b->Args({Mixed, 1'000'000, 0})->Args({Mixed, 10'000'000, 0});
    b->Args({Dense, 600'000, 0})->Args({Dense, 10'000'000, 0});
    b->ArgNames({"shape", "size", ""});
}

void manyTrackFiles(benchmark::internal::Benchmark* b)
{
    b->Args({ManyTracks, 30'000, 20})
        ->Args({ManyTracks, 65'534, 8}); // with the tempo track, the most a file holds
    b->ArgNames({"shape", "tracks", "notes"});
}

} // namespace

BENCHMARK(BM_Reader)->Apply(fileSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chart)->Apply(fileSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chart)->Apply(manyTrackFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartCold)->Apply(fileSizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartCold)->Apply(manyTrackFiles)->UseManualTime()->Unit(benchmark::kMillisecond);
