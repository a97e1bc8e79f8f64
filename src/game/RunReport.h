// RunReport: what a run came to, counted while it plays and written as JSON when it ends
// (complete, game over, a run that could not start, or the app quitting), with the scene and the
// screen it ended on.
#pragma once

#include <string>
#include <vector>

namespace automation {

struct RunReport {
    bool completed = false;
    bool gameOver = false;
    int stars = 0;
    int score = 0;
    int landings = 0;
    int onBeat = 0;
    int holdTicks = 0;
    int falls = 0;
    long long frames = 0;
    double seconds = 0;
    // |rig z / speed - what the speaker played| at its worst and on average, while the song plays.
    double worstDriftMs = 0;
    double driftMeanMs = 0;
    // How far from its beat each judged landing's tap came, ms (negative: early), and their mean and
    // standard deviation.
    std::vector<double> judgementMs;
    double judgementMeanMs() const;
    double judgementSpreadMs() const;
    std::string scene;   // the scene open at the end ("Menu", "GamePlay", "Loading")
    std::string screen;  // what was on top of it ("songs", "pause", "result", "alert", ...)
    long long seed = -1; // the random seed of the last run played (none before a run)
    std::string rank;    // the player's rank the result screen's ranking showed last ("#3"), if any
    std::string error;
    // A replay's run against its recording: 1 when it came to the same completion, score, stars and
    // landings, 0 when not, -1 for a run that plays no replay.
    int replayMatched = -1;

    std::string ToJson() const;
};

// The report of the run in progress; counters are fed by the game's behaviours.
RunReport& CurrentReport();
void ResetReport();
// Notes one landing (on the beat or not, `errorMs` from its beat), one hold tick, one fall.
void NoteLanding(bool onBeat, double errorMs);
void NoteHoldTick();
void NoteFall();
// Writes the report to `path` (logged on failure).
bool WriteReport(const std::string& path, const RunReport& report);

} // namespace automation
