// App: the main loop. The game advances in fixed steps of Time::fixedDeltaTime: input, clock, Start
// of new behaviours, Update, routines and timers, tweens, physics, LateUpdate, end-of-frame routines,
// destroy queue, pending scene load, network and audio upkeep. A frame runs as many steps as its
// time holds (after a long frame at most MaxCatchUp seconds of them) and then renders once, so a
// slow machine drops frames, not landings, and a run plays the same at any frame rate. Windowed
// frames follow real time; headless frames last 1 / frame rate each, as fast as the CPU allows, and
// no faster than the wall clock while an HTTP transfer is in flight.
#pragma once

#include <functional>
#include <string>

namespace platform {

struct AppOptions {
    bool headless = false;
    double quitAfter = -1;      // game seconds; negative runs until the window closes or Quit()
    std::string screenshotPath; // saved at screenshotAt game seconds, then the app quits
    double screenshotAt = 1.0;
    int windowWidth = 720;
    int windowHeight = 1280;
    bool hiddenWindow = false;
    int targetFrameRate = 60; // windowed: the pace; headless: each frame lasts 1 / this
    // Headless only: each frame is 1 / targetFrameRate times a factor drawn evenly from
    // [1 - frameJitter, 1 + frameJitter] (a fixed seed, so runs repeat), like a machine whose
    // frame times vary. 0 keeps the steps fixed; at most 0.9.
    double frameJitter = 0;
    // Headless only, from 0 on: the song plays on a simulated sound device (Audio::InitSimulatedDevice)
    // with this seed instead of the silent clock.
    long long simulatedDeviceSeed = -1;
    // Windowed: anti-aliasing samples (0, 2, 4, 8); -1 lets the renderer pick by frame time.
    int msaaSamples = -1;
    std::string title = "Tambrel";
    std::string firstScene;
};

class App {
public:
    // Runs until quit; returns the process exit code.
    static int Run(const AppOptions& options);
    static void Quit(int exitCode = 0);
    static bool IsHeadless();
    static const AppOptions& Options();
    // One step of the game of the given length (tests drive the whole engine with it).
    static void Step(double unscaledSeconds);
    // One frame's worth of fixed steps: `frameSeconds` (capped at MaxCatchUp) joins what the last
    // frames left over, and every whole Time::fixedDeltaTime of it runs as a step. Returns the steps run.
    static int Frame(double frameSeconds);
    static constexpr double MaxCatchUp = 0.25;
    // How far the wall clock is ahead of the step running now, in seconds: a frame runs its steps one
    // after the other at once, after the moment the frame began stands for its last step, so a clock
    // read in a step (a sound device's position) is further on than the step's own time by the steps
    // still to come and by the wall time since the frame began. 0 headless and outside the loop.
    static double WallLead();
    // Frames the loop has run (rendered, when windowed) since it started.
    static long long FrameCount();
    // Called once per step after the scene load (automation hooks).
    static void SetFrameHook(std::function<void()> hook);
    // Called once when the loop ends, however it ends, while the last scene still stands.
    static void SetExitHook(std::function<void()> hook);
    static void SetTargetFrameRate(int fps);
    // The window in full screen or not; with no window (headless) the wish is only kept.
    static void SetFullScreen(bool on);
    static bool IsFullScreen();

    // The app going to the background (true) or coming back (false), from the window system; and the
    // app about to quit. One handler each (the shell's persistent object sets them).
    static void SetApplicationPauseHandler(std::function<void(bool paused)> handler);
    static void SetApplicationQuitHandler(std::function<void()> handler);
    // Reports a change; repeated reports of the same state are dropped.
    static void NotifyApplicationPause(bool paused);
    // A file dropped onto the window, by its full path (one handler: the player's songs take it).
    static void SetFileDropHandler(std::function<void(const std::string& path)> handler);
    static void NotifyFileDropped(const std::string& path);
    // Whether work of the game's own runs in wall time (a worker thread): headless frames then keep
    // to the wall clock as they do while an HTTP transfer is in flight. One check (the player's songs).
    static void SetWallTimeWork(std::function<bool()> busy);
};

} // namespace platform
