// RunReport: what a run came to, counted while it plays and written as JSON when it ends
// (complete, game over, a run that could not start, or the app quitting), with the scene and the
// screen it ended on.
#pragma once

#include "game/rules/Judgement.h"

#include <string>
#include <vector>

namespace automation {

struct RunReport {
    bool completed = false;
    bool gameOver = false;
    int stars = 0;
    int score = 0;
    int landings = 0; // landings made (judged perfect or good; a miss is none)
    int onBeat = 0;   // judged perfect
    int bestCombo = 0;
    int holdTicks = 0;
    int falls = 0;
    long long frames = 0;
    double seconds = 0;
    // |rig z / speed - what the speaker played| at its worst and on average, while the song plays.
    double worstDriftMs = 0;
    double driftMeanMs = 0;
    // The judgements: counts per grade, and how far from its beat each landing that kept the run
    // was tapped or, at the end of a hold, let go, ms (negative: early), with their mean and spread.
    judgement::Tally judgements;
    const std::vector<double>& judgementMs() const { return judgements.errorsMs; }
    double judgementMeanMs() const { return judgements.meanMs(); }
    double judgementSpreadMs() const { return judgements.spreadMs(); }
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
// Notes one judged landing (`errorMs` from its beat) and the combo it leaves, one hold tick, one fall.
void NoteJudgement(judgement::Grade grade, double errorMs, int combo);
void NoteHoldTick();
void NoteFall();
// Writes the report to `path` (logged on failure).
bool WriteReport(const std::string& path, const RunReport& report);

} // namespace automation
