// Game benchmarks: one frame of a running 3-minute song (median and worst, headless), and the
// course build of a 10-minute chart (decipher, parse, chart, layout and the tile pool).
#include "Library/Crypto.h"
#include "app/scene/SceneController.h"
#include "game/automation/Autoplay.h"
#include "game/run/GameManager.h"
#include "game/run/PoolObject.h"
#include "game/scene/GamePlayScene.h"
#include "platform/App.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/Resources.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tween.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes a MIDI variable-length quantity. The low 7-bit groups are collected first and then sent
// in reverse, so 400 gives groups 0x10, 0x03 and comes out as 0x83 0x10. Zero still yields one
// byte, and five groups cover 32 bits.
void varint(Bytes& out, uint32_t v)
{
    uint8_t g[5];
    int n = 0;
    do {
        g[n++] = v & 0x7F;
        v >>= 7;
    } while (v);
    // Inside the body n is already decremented, so it is 0 just for the last byte, the one that
    // must lack the continuation bit.
    while (n--)
        out.push_back(g[n] | (n ? 0x80 : 0));
}

void be(Bytes& out, uint32_t v, int size)
{
    for (int i = size - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A song of `seconds` at 1 ms a tick: taps 0.3-0.8 s apart with a 1.6 s hold every 12 landings
// and a camera marker every 8.
Bytes songMidi(int seconds)
{
    Bytes body;
    uint32_t last = 0;
    // Delta times are unsigned differences from the previous event, so callers must pass ticks
    // that never decrease; a smaller one would wrap to a huge delta.
    auto at = [&](uint32_t t) {
        varint(body, t - last);
        last = t;
    };
    at(0);
    body.insert(body.end(), { 0xFF, 0x51, 0x03 });
    // 480000 microseconds a quarter note over the header's 480 ticks makes 1000 microseconds a
    // tick, which lets the loop below count in milliseconds.
    be(body, 480000, 3);
    const int gaps[] = { 400, 300, 500, 800, 400, 600 };
    uint32_t t = 2000;
    for (int i = 0; t < uint32_t(seconds) * 1000; ++i) {
        at(t);
        body.insert(body.end(), { 0x90, 45, 100 });
        if (i % 8 == 0)
            body.insert(body.end(), { 0x00, 0x90, 39, 100 });
        at(t + 5);
        body.insert(body.end(), { 0x80, 45, 0 });
        if (i % 8 == 0)
            body.insert(body.end(), { 0x00, 0x80, 39, 0 });
        // On every twelfth landing 1600 replaces the 600 the table would give, so twelve landings
        // span 7000 ms. With 180 seconds that makes 25 full rounds from 2000 and six more
        // landings: 306.
        t += (i % 12 == 11) ? 1600 : gaps[i % 6];
    }
    // Passing the last tick again gives the end-of-track event a delta of zero.
    at(last);
    body.insert(body.end(), { 0xFF, 0x2F, 0x00 });
    Bytes file { 'M', 'T', 'h', 'd' };
    be(file, 6, 4);
    be(file, 0, 2);
    be(file, 1, 2);
    be(file, 480, 2);
    file.insert(file.end(), { 'M', 'T', 'r', 'k' });
    // The chunk length precedes the data, which is why the body is built in full first.
    be(file, uint32_t(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// Engine set-up and scratch directory shared by both benchmarks. Write a chart once, then pair
// each open() with a close(); the process id in the directory name keeps simultaneous runs apart.
struct Workspace {
    fs::path dir;
    Workspace()
    {
        dir = fs::temp_directory_path() / ("tambrel-bench-game-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        Device::SetDataPath(dir.string());
        Resources::SetAssetsPath(std::string(TAMBREL_SOURCE_DIR) + "/assets");
        Log::SetQuiet(true);
        Audio::Init(false);
        SceneController::RegisterScene("GamePlay", BuildGamePlayScene);
    }
    ~Workspace()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string chart(int seconds)
    {
        const Bytes enciphered = *Library::Crypto::EncryptFromBytes(songMidi(seconds));
        const fs::path p = dir / ("song" + std::to_string(seconds) + ".mid");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(enciphered.data()), enciphered.size());
        return p.string();
    }
    void open(const std::string& midi)
    {
        JSONNode song = JSONNode::NewObject();
        song.Add("Name", JSONNode("Bench"));
        song.Add("Data", JSONNode("bench.mid"));
        song.Add("DataPath", JSONNode(midi));
        song.Add("Background", JSONNode("bench.mp3"));
        const fs::path mp3 = dir / "bench.mp3";
        // copy_file fails if the target exists, and open() runs once per iteration.
        if (!fs::exists(mp3))
            fs::copy_file(std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/copper-road.mp3", mp3);
        song.Add("BackgroundPath", JSONNode(mp3.string()));
        // Set before the scene loads, so that code run by the load already finds this song.
        GameManager::dataSong = song;
        World::LoadSceneNow("GamePlay");
    }
    static void close()
    {
        Input::SetSource(nullptr);
        World::Clear();
        Tween::Clear();
        Physics::Clear();
    }
};

Workspace& workspace()
{
    // Built on first use and destroyed at process exit, so the directory outlives every benchmark.
    static Workspace w;
    return w;
}

void BM_FrameOfARunningSong(benchmark::State& state)
{
    Workspace& w = workspace();
    const std::string midi = w.chart(180);
    std::vector<double> frameMicros;
    for (auto _ : state) {
        state.PauseTiming();
        w.open(midi);
        Input::SetSource(std::make_unique<automation::Autoplay>());
        state.ResumeTiming();
        frameMicros.clear();
        // 12000 frames are 200 s of game time, 20 s beyond the chart's 180, so a song that never
        // ends still stops the loop.
        for (int frame = 0; frame < 60 * 200; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            App::Step(1.0 / 60.0);
            const auto end = std::chrono::steady_clock::now();
            frameMicros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            GameManager* game = GameManager::Instance;
            if (game && (game->isComplete || game->isGameOver))
                break;
        }
        state.PauseTiming();
        GameManager* game = GameManager::Instance;
        // Game over or running out of frames is reported as an error, since the figures would
        // cover only part of a song.
        if (!game || !game->isComplete)
            state.SkipWithError("the song did not complete");
        Workspace::close();
        state.ResumeTiming();
    }
    std::sort(frameMicros.begin(), frameMicros.end());
    state.counters["frames"] = double(frameMicros.size());
    state.counters["median_us"] = frameMicros.empty() ? 0 : frameMicros[frameMicros.size() / 2];
    // The index stays below the size for any non-empty list: 11000 frames give 10890.
    state.counters["p99_us"] = frameMicros.empty() ? 0 : frameMicros[frameMicros.size() * 99 / 100];
    state.counters["worst_us"] = frameMicros.empty() ? 0 : frameMicros.back();
}
BENCHMARK(BM_FrameOfARunningSong)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CourseBuildTenMinutes(benchmark::State& state)
{
    Workspace& w = workspace();
    const std::string midi = w.chart(600);
    int landings = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.open(midi);
        PoolObject* pool = PoolObject::Instance;
        state.ResumeTiming();
        // Only this call is timed; loading the scene and clearing it are paused, and each
        // iteration starts from a newly loaded scene.
        const bool built = pool->createObject(midi);
        state.PauseTiming();
        if (!built)
            state.SkipWithError("the course was not built");
        // Read before close() clears the world the pool belongs to.
        landings = static_cast<int>(pool->location.size());
        Workspace::close();
        state.ResumeTiming();
    }
    state.counters["landings"] = landings;
}
BENCHMARK(BM_CourseBuildTenMinutes)->Unit(benchmark::kMillisecond);

} // namespace
