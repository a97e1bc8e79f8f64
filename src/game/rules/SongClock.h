// SongClock: where the run stands in its song, in seconds, step by step. On a sound device it
// follows the device's playback position (what the speaker plays now), smoothed: it runs on the game
// clock, converges on the device's position, jumps forward when it has fallen more than two frames
// behind, waits when it has run more than two frames ahead, and never runs backwards. When the song
// starts or resumes it stands until the device's position first moves (a sound server may take a
// second to ask for the first sound) and runs on from there. Without a device (headless, no sound
// card) it is the game clock itself. It holds while the run is paused and runs on after the song's
// file has ended. It moves once a game step, on the first reading in that step: the step is the
// game clock's (Time), the device is read through what it was started with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {
class AudioSource;
}

class SongClock {
public:
    // Two frames at 60 fps: past that the clock stops converging and jumps (or waits).
    static constexpr double snapSeconds = 2.0 / 60.0;
    // How fast the clock closes a smaller gap: 14 ms to halve it. The device's position is told by
    // its fills' own times, so it is near enough to follow closely; a slow pull would leave the
    // clock behind a device that plays a little slower or faster than the game's clock runs.
    static constexpr double convergeSeconds = 0.02;

    // What the clock reads of the sound device at a step.
    struct DeviceReading {
        bool playing = false; // the song sounds on a device (else the clock runs on the game clock)
        double seconds = 0;   // the song's seconds the speaker plays as it is read
        // How far the wall clock stands ahead of this step's own time when it is read: a step that
        // catches up on a long frame runs after the moment it stands for.
        double leadSeconds = 0;
    };
    using Device = std::function<DeviceReading()>;
    // What a song's source reads as now: on a sound device the speaker's position and the wall
    // clock's lead on this step; not playing without a device (the game clock rules then).
    static DeviceReading Read(platform::AudioSource& song);

    // The song starts playing from `from` seconds on `song` (null: no song, the game clock only).
    void Start(platform::AudioSource* song, double from = 0);
    // The same on any device reading (an empty one: the game clock only).
    void Start(Device device, double from = 0);
    void Pause();
    void Resume();
    void Stop();
    bool running() const { return isRunning; }

    // Song seconds at this step of the game.
    double Now();
    // Song seconds at another moment of the game clock near this step (a tap's time), as the clock
    // ran between the two.
    double At(double gameTime);
    // The clock jumped forward to the device's position at this step instead of running on to it.
    bool JumpedThisStep();

    // How far the clock moved at each step it ran, in order: a replay keeps them, so its playback
    // moves the song exactly as the run did whatever the device did then.
    const std::vector<double>& advances() const { return stepAdvances; }
    size_t steps() const { return stepCount; }
    // The run is over and its replay written: the clock runs on for the course under the result
    // screen but keeps no more advances, so a screen left open costs no memory over time.
    void StopKeepingAdvances() { keepAdvances = false; }
    // From now on each step the clock runs moves it by the next of `recorded` instead of following
    // the device or the game clock; past their end it runs on the game clock.
    void PlayBack(std::vector<double> recorded);
    // How far the next step will move the clock while it plays recorded advances back, else `step`.
    double NextAdvance(double step) const;

    // One step of the smoothing: the clock at `clock` runs `dt` on and meets the device's `device`.
    static double Follow(double clock, double dt, double device);
    // One step while the clock waits for the device to start: it stands at `clock` while the device's
    // position at this step's own time, `device`, has not passed the `first` reading it gave, and
    // once it has takes that position (never a step back).
    static double Await(double clock, double device, double first, bool& started);

private:
    void sync();
    void advance(double dt);
    // Runs from this step on, standing until the device first moves.
    void run();

    Device source;
    bool isRunning = false;
    double value = 0;
    int64_t syncedStep = -1;
    int64_t jumpedStep = -1;
    double syncedAt = 0;      // the game clock at the last sync
    bool awaiting = false;    // started or resumed, the device has not moved yet
    double firstReading = -1; // the device's reading when it was first asked since then
    std::vector<double> stepAdvances;
    size_t stepCount = 0;
    bool keepAdvances = true;
    std::vector<double> playback;
};
