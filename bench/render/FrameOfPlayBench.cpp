// Real frames on a real GL context (a hidden window on SDL's offscreen driver, so no display is
// needed): each demo song played by the autoplay, the frame of play with the most scene items found on
// a quick pass, then that moment drawn again and again; and the menu's song tab. Counters: the frame's
// draw calls, state changes and uploaded bytes (Renderer::lastFrameStats), the scene items behind
// them, and the main thread's CPU time for the frame's drawing (median over the frames drawn).
#include "Library/Crypto.h"
#include "app/scene/SceneController.h"
#include "app/store/Global.h"
#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "game/automation/Autoplay.h"
#include "game/rules/RunRandom.h"
#include "game/run/GameManager.h"
#include "game/scene/GamePlayScene.h"
#include "menu/MenuScene.h"
#include "platform/App.h"
#include "platform/audio/Audio.h"
#include "platform/core/InterpolatedTransform.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/Resources.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneDrawList.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kDrawnFrames = 30;
// The catalogue's songs 1 to 6.
const char* const kSongs[] = {"morning-lanterns", "copper-road",    "paper-kites",
                              "neon-tide",        "skyline-sprint", "ember-steps"};

double cpuMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

struct Window {
    fs::path dir;
    bool open = false;
    Window()
    {
        dir = fs::temp_directory_path() / ("tambrel-bench-render-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        Device::SetDataPath(dir.string());
        Resources::SetAssetsPath(std::string(TAMBREL_SOURCE_DIR) + "/assets");
        Log::SetQuiet(std::getenv("TAMBREL_BENCH_LOG") == nullptr);
        Audio::Init(false);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        RendererOptions options;
        options.hidden = true;
        options.vsync = false;
        options.targetFrameRate = 0;
        options.msaaSamples = 0; // fill is not what is counted here
        open = Renderer::Open(options);
        Canvas::DrawOnRenderer();
        SceneController::RegisterScene("GamePlay", BuildGamePlayScene);
        SceneController::RegisterScene("Menu", BuildMenuScene);
    }
    ~Window()
    {
        Renderer::Close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The song's chart enciphered, as the song cache keeps it.
    std::string chart(const std::string& name)
    {
        std::ifstream in(std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/" + name + ".mid",
                         std::ios::binary);
        const std::vector<uint8_t> plain((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        const std::vector<uint8_t> enciphered = *Library::Crypto::EncryptFromBytes(plain);
        const fs::path p = dir / (name + ".mid");
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(enciphered.data()),
                   static_cast<std::streamsize>(enciphered.size()));
        return p.string();
    }
    void play(const std::string& name, const std::string& midi) const
    {
        // The song's own files must lie in the data folder, as downloads do.
        const fs::path mp3 = dir / (name + ".mp3");
        if (!fs::exists(mp3))
            fs::copy_file(std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/" + name + ".mp3", mp3);
        RunRandom::SetFixedSeed(7);
        JSONNode song = JSONNode::NewObject();
        song.Add("Name", JSONNode(name));
        song.Add("Data", JSONNode(name + ".mid"));
        song.Add("DataPath", JSONNode(midi));
        song.Add("Background", JSONNode(name + ".mp3"));
        song.Add("BackgroundPath", JSONNode(mp3.string()));
        GameManager::dataSong = song;
        World::LoadSceneNow("GamePlay");
        Input::SetSource(std::make_unique<automation::Autoplay>());
    }
    static void close()
    {
        Input::SetSource(nullptr);
        World::Clear();
        Routines::Clear();
        Tween::Clear();
        Physics::Clear();
        EventSystem::Reset();
    }
};

Window& window()
{
    static Window w;
    return w;
}

bool ended()
{
    const GameManager* game = GameManager::Instance;
    return game && (game->isComplete || game->isGameOver);
}

int sceneItems()
{
    static SceneDrawList list;
    BuildSceneDrawList(Camera::main(), Renderer::width(), Renderer::height(), list);
    return static_cast<int>(list.opaque.size() + list.transparent.size());
}

// Draws kDrawnFrames frames from here on, stepping the game between them, and reports the last
// frame's counts and the median CPU time of a frame's drawing.
void drawAndReport(benchmark::State& state)
{
    std::vector<double> micros;
    for (int i = 0; i < kDrawnFrames; ++i) {
        App::Frame(kFrame);
        const double start = cpuMicros();
        {
            const InterpolatedTransform::DrawScope drawn;
            // A still screen is otherwise not drawn again; the drawing is what is measured here.
            Renderer::RequestRedraw();
            Renderer::RenderFrame();
        }
        micros.push_back(cpuMicros() - start);
    }
    std::sort(micros.begin(), micros.end());
    const RenderStats& s = Renderer::lastFrameStats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["ui_draw_calls"] = s.uiDrawCalls;
    state.counters["scene_items"] = s.sceneItems;
    state.counters["state_changes"] = s.stateChanges();
    state.counters["programs"] = s.programChanges;
    state.counters["textures"] = s.textureBinds;
    state.counters["vertex_arrays"] = s.vertexArrayBinds;
    state.counters["buffers"] = s.bufferBinds;
    state.counters["blend"] = s.blendChanges;
    state.counters["depth"] = s.depthChanges;
    state.counters["upload_kb"] = static_cast<double>(s.uploadedBytes) / 1024.0;
    state.counters["frame_cpu_us"] = micros[micros.size() / 2];
}

void BM_BusiestFrameOfSong(benchmark::State& state)
{
    Window& w = window();
    if (!w.open) {
        state.SkipWithError("no GL context (SDL's offscreen driver found no EGL)");
        return;
    }
    const std::string name = kSongs[state.range(0)];
    const std::string midi = w.chart(name);
    state.SetLabel(name);
    for (auto _ : state) {
        // A quick pass finds the busiest moment; the same seed and autoplay play it again the same.
        w.play(name, midi);
        long long frame = 0, busiestFrame = 0;
        int busiest = -1;
        while (frame < 60 * 600 && !ended()) {
            App::Frame(kFrame);
            ++frame;
            const GameManager* game = GameManager::Instance;
            if (frame % 6 == 0 && game && game->isStartGame)
                if (const int items = sceneItems(); items > busiest) {
                    busiest = items;
                    busiestFrame = frame;
                }
        }
        const GameManager* game = GameManager::Instance;
        if (!game || !game->isComplete)
            state.SkipWithError("the autoplay did not complete the song");
        Window::close();
        w.play(name, midi);
        for (long long f = 0; f < std::max(0LL, busiestFrame - kDrawnFrames / 2); ++f)
            App::Frame(kFrame);
        drawAndReport(state);
        state.counters["song_seconds"] = static_cast<double>(frame) * kFrame;
        state.counters["at_seconds"] = static_cast<double>(busiestFrame) * kFrame;
        Window::close();
    }
}
BENCHMARK(BM_BusiestFrameOfSong)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MenuFrame(benchmark::State& state)
{
    Window& w = window();
    if (!w.open) {
        state.SkipWithError("no GL context (SDL's offscreen driver found no EGL)");
        return;
    }
    Stored::Load();
    Language::SetLanguage("en");
    JSONNode catalogue = JSONNode::NewObject();
    catalogue["isLoad"] = true;
    for (int i = 0; i < 6; ++i) {
        JSONNode record = JSONNode::NewObject();
        record["IdMusic"] = std::to_string(i + 1);
        record["Name"] = kSongs[i];
        record["Songer"] = "Tambrel Studio";
        catalogue["data"].Add(record);
    }
    Global::dataLoadSongs = catalogue;
    Global::dataLoadSongsAdventure = JSONNode::Parse(R"({"isLoad":true,"data":[]})");
    for (auto _ : state) {
        SceneController::GotoScene("Menu", JSONNode());
        for (int i = 0; i < 60; ++i)
            App::Frame(kFrame);
        drawAndReport(state);
        Window::close();
    }
}
BENCHMARK(BM_MenuFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
