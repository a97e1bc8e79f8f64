// App: the frame loop over every engine module, windowed or headless.
#include "platform/App.h"

#include "platform/audio/Audio.h"
#include "platform/core/InterpolatedTransform.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/net/Http.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

namespace platform {

namespace {

struct AppState {
    AppOptions options;
    bool running = false;
    int exitCode = 0;
    std::function<void()> frameHook;
    std::function<void()> exitHook;
    int targetFrameRate = 60;
    std::function<void(bool)> pauseHandler;
    std::function<void()> quitHandler;
    std::function<void(const std::string&)> dropHandler;
    std::function<bool()> wallTimeWork;
    bool paused = false;
    bool inRun = false;
    double pending = 0; // game time that frames have brought and no step has run yet
    long long frames = 0;
    double frameEnd = 0; // windowed: the game time the wall clock stood for when this frame began
    std::chrono::steady_clock::time_point frameBegan;
};

AppState& S()
{
    static AppState s;
    return s;
}

} // namespace

void App::Step(double unscaledSeconds)
{
    InterpolatedTransform::BeginStep();
    Input::BeginFrame(Time::timeAsDouble);
    Time::Advance(unscaledSeconds);
    EventSystem::Process();
    World::RunStart();
    World::RunUpdate();
    Routines::RunFrame();
    Tween::UpdateAll();
    Physics::Step();
    World::RunLateUpdate();
    Routines::RunEndOfFrame();
    World::FlushDestroyed();
    World::ProcessPendingScene();
    Http::Poll();
    Audio::Update();
    if (S().frameHook)
        S().frameHook();
    InterpolatedTransform::EndStep();
}

int App::Frame(double frameSeconds)
{
    AppState& s = S();
    s.pending += std::clamp(frameSeconds, 0.0, MaxCatchUp);
    // A whole step's share up to rounding counts as a step, so 1/60 s frames run two 1/120 s steps
    // every time rather than one now and three later.
    constexpr double rounding = 1e-9;
    int steps = 0;
    while ((s.running || !s.inRun) && s.pending + rounding >= Time::fixedDeltaTime) {
        s.pending = std::max(0.0, s.pending - Time::fixedDeltaTime);
        Step(Time::fixedDeltaTime);
        ++steps;
    }
    // What is left over is how far into the next step this frame stands: moving objects are drawn
    // that far from the previous step's pose to the last one's.
    InterpolatedTransform::SetFraction(s.pending < rounding ? 0.0 : s.pending / Time::fixedDeltaTime);
    ++s.frames;
    return steps;
}

double App::WallLead()
{
    const AppState& s = S();
    if (!s.inRun || s.options.headless)
        return 0;
    // The steps of a frame run after it began, later still on a busy machine: a clock read now is
    // ahead of the step by the frame's steps still to come and by the time since the frame began.
    const double sinceBegan =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - s.frameBegan).count();
    return std::max(0.0, s.frameEnd - Time::timeAsDouble) + std::max(0.0, sinceBegan);
}

long long App::FrameCount()
{
    return S().frames;
}

int App::Run(const AppOptions& options)
{
    AppState& s = S();
    s.options = options;
    s.targetFrameRate = options.targetFrameRate > 0 ? options.targetFrameRate : 60;
    s.running = true;
    s.exitCode = 0;
    s.pending = 0;
    s.frames = 0;
    s.inRun = true;

    const bool windowed = !options.headless;
    // Links and desktop notices are then only logged: a headless run starts no other program.
    Device::SetHeadless(options.headless);
    Renderer::SetDefaultSize(options.windowWidth, options.windowHeight);
    // The scenes are built for the window's size class, so the UI, input and device queries know the
    // window before the first one (headless runs keep the --window size throughout).
    Canvas::SetScreenSize(options.windowWidth, options.windowHeight);
    Input::SetScreenSize(Vector2(options.windowWidth, options.windowHeight));
    Device::SetScreenSize(options.windowWidth, options.windowHeight);
    if (windowed) {
        RendererOptions ro;
        ro.title = options.title;
        ro.width = options.windowWidth;
        ro.height = options.windowHeight;
        ro.hidden = options.hiddenWindow;
        ro.msaaSamples = options.msaaSamples;
        ro.targetFrameRate = s.targetFrameRate;
        if (!Renderer::Open(ro)) {
            Log::Write("Could not open a window; run with --headless where there is no display");
            return 1;
        }
        Canvas::DrawOnRenderer();
        Canvas::SetScreenSize(Renderer::width(), Renderer::height());
        Renderer::SetTargetFrameRate(s.targetFrameRate);
        Renderer::SetPauseListener([](bool paused) { NotifyApplicationPause(paused); });
        Renderer::SetDropListener([](const std::string& path) { NotifyFileDropped(path); });
    }
    if (!windowed && options.simulatedDeviceSeed >= 0)
        Audio::InitSimulatedDevice(static_cast<uint32_t>(options.simulatedDeviceSeed));
    else
        Audio::Init(windowed);
    if (!options.firstScene.empty())
        World::LoadSceneNow(options.firstScene);

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    bool screenshotTaken = false; // RenderFrame paces windowed frames to the target rate
    const double jitter = windowed ? 0.0 : std::clamp(options.frameJitter, 0.0, 0.9);
    std::mt19937 jitterRandom(20240611u);
    std::uniform_real_distribution<double> jitterFactor(1.0 - jitter, 1.0 + jitter);
    while (s.running) {
        double dt = 1.0 / s.targetFrameRate;
        if (jitter > 0)
            dt *= jitterFactor(jitterRandom);
        if (windowed) {
            const auto now = Clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
            s.frameBegan = now;
            // Events read now happened by now: on the game clock, after the steps this frame brings.
            s.frameEnd = Time::timeAsDouble + s.pending + std::clamp(dt, 0.0, MaxCatchUp);
            Input::SetEventClock(s.frameEnd);
            if (!Renderer::PumpEvents())
                break;
            // The window may have been resized; input scripts and device queries follow it.
            Input::SetScreenSize(Vector2(Renderer::width(), Renderer::height()));
            Device::SetScreenSize(Renderer::width(), Renderer::height());
            Canvas::SetScreenSize(Renderer::width(), Renderer::height());
        }
        Frame(dt);
        // Headless frames run far ahead of the wall clock, but a server answers and a worker charts in
        // wall time: while either is at work the game clock keeps to the wall clock, so a time-out or a
        // wait on the game clock means what it says however busy the machine or the server is.
        if (!windowed && (Http::ActiveCount() > 0 || (s.wallTimeWork && s.wallTimeWork())))
            std::this_thread::sleep_for(std::chrono::duration<double>(dt));
        if (windowed) {
            {
                const InterpolatedTransform::DrawScope drawn;
                Renderer::RenderFrame();
            }
            if (!options.screenshotPath.empty() && !screenshotTaken &&
                Time::timeAsDouble >= options.screenshotAt) {
                screenshotTaken = true;
                if (!Renderer::SaveScreenshot(options.screenshotPath)) {
                    Log::Write("Could not save the screenshot to " + options.screenshotPath);
                    s.exitCode = 1;
                }
                s.running = false;
            }
        }
        if (options.quitAfter >= 0 && Time::timeAsDouble >= options.quitAfter)
            s.running = false;
    }

    s.inRun = false;
    if (s.quitHandler)
        s.quitHandler();
    if (s.exitHook)
        s.exitHook();
    World::Clear();
    Routines::Clear();
    Tween::Clear();
    Physics::Clear();
    Audio::Shutdown();
    if (windowed)
        Renderer::Close();
    return s.exitCode;
}

void App::Quit(int exitCode)
{
    S().exitCode = exitCode;
    S().running = false;
}

bool App::IsHeadless()
{
    return S().options.headless;
}
const AppOptions& App::Options()
{
    return S().options;
}
void App::SetFrameHook(std::function<void()> hook)
{
    S().frameHook = std::move(hook);
}
void App::SetExitHook(std::function<void()> hook)
{
    S().exitHook = std::move(hook);
}
namespace {
bool fullScreenWanted = false;
} // namespace

void App::SetFullScreen(bool on)
{
    fullScreenWanted = on;
    if (Renderer::IsOpen())
        Renderer::SetFullScreen(on);
}

bool App::IsFullScreen()
{
    return Renderer::IsOpen() ? Renderer::IsFullScreen() : fullScreenWanted;
}

void App::SetTargetFrameRate(int fps)
{
    S().targetFrameRate = fps > 0 ? fps : 60;
}
void App::SetApplicationPauseHandler(std::function<void(bool)> handler)
{
    S().pauseHandler = std::move(handler);
}
void App::SetApplicationQuitHandler(std::function<void()> handler)
{
    S().quitHandler = std::move(handler);
}

void App::SetFileDropHandler(std::function<void(const std::string&)> handler)
{
    S().dropHandler = std::move(handler);
}

void App::SetWallTimeWork(std::function<bool()> busy)
{
    S().wallTimeWork = std::move(busy);
}

void App::NotifyFileDropped(const std::string& path)
{
    if (S().dropHandler)
        S().dropHandler(path);
}

void App::NotifyApplicationPause(bool paused)
{
    AppState& s = S();
    if (s.paused == paused)
        return;
    s.paused = paused;
    if (s.pauseHandler)
        s.pauseHandler(paused);
}

} // namespace platform
