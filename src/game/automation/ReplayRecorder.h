// ReplayRecorder: records the run of the open game scene: every pointer, key and cancel event that
// enters the input queue (the window's, a script's, the autoplay player's alike), placed on the
// song clock and on the screen on top, and writes the replay when the run ends.
#pragma once

#include "game/replay/Replay.h"
#include "platform/core/Component.h"

#include <string>
#include <vector>

// Where the run stands for a replay event: the song's position, the screen on top and since when.
// The recorder keeps it up to date once a frame, and a playback reads the same one, so both place
// events by the same frame's view.
class ReplayClock {
public:
    void Observe(double now);
    const std::string& screen() const { return current; }
    double since() const { return changedAt; }
    // The run's song time now and at another moment of this step's game clock.
    static double songTime();
    static double songTimeAt(double gameTime);
    // True while the song clock runs (started, not paused or stopped).
    static bool songPlaying();
    // How many steps the song clock has run (SongClock::steps).
    static long long songSteps();

private:
    std::string current;
    double changedAt = 0;
};

class ReplayRecorder : public platform::Behaviour {
public:
    static inline ReplayRecorder* Instance = nullptr;

    const ReplayClock& clock() const { return runClock; }
    // Ends the recording with what the run came to and writes it as the last replay; with newBestOf
    // (the song's id) it is also kept as that song's best replay.
    void EndRun(int score, int stars, const std::string& newBestOf = {});
    const Replay& recording() const { return replay; }

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void record(const platform::InputEvent& event);
    void placeOnSongClock();
    void keepClockSteps();
    bool save();

    // Events of this step taken while the song played, with their own game time: their song time
    // is read once the step has moved the song clock.
    struct Unplaced {
        size_t index;
        double at;
    };
    std::vector<Unplaced> unplaced;

    Replay replay;
    ReplayClock runClock;
    bool ended = false;
    bool firstStep = true;
    bool watchOnly = false; // a watched replay records nothing of its own
    int landingsBefore = 0; // the landings counter counts every run of a session
    std::string midiPath, mp3Path;
};
