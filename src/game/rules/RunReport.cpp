// RunReport: the counters of the run in progress and their JSON form.
#include "game/rules/RunReport.h"

#include "platform/core/Log.h"
#include "platform/json/JSONNode.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace automation {

// Gathers one run's counters in a single shared report and turns it into JSON. The Note functions
// add to that report as things happen, and ResetReport must come before a new run or its counts
// pile onto the last one's. WriteReport takes whichever report it is given, so it does not depend
// on the shared one.
RunReport& CurrentReport()
{
    static RunReport report;
    return report;
}

void ResetReport()
{
    // Assigns over the same object, so references from CurrentReport stay valid.
    CurrentReport() = RunReport{};
}

void NoteJudgement(judgement::Grade grade, double errorMs, int combo)
{
    RunReport& r = CurrentReport();
    r.judgements.Add(grade, errorMs);
    // Derived from the tally each time rather than counted apart, so they agree with it after
    // every judgement.
    r.landings = r.judgements.perfect + r.judgements.good;
    r.onBeat = r.judgements.perfect;
    r.bestCombo = std::max(r.bestCombo, combo);
}

void NoteHoldTick()
{
    ++CurrentReport().holdTicks;
}

void NoteFall()
{
    ++CurrentReport().falls;
}

std::string RunReport::ToJson() const
{
    platform::JSONNode o = platform::JSONNode::NewObject();
    o.Add("completed", platform::JSONNode(completed));
    o.Add("gameOver", platform::JSONNode(gameOver));
    o.Add("stars", platform::JSONNode(stars));
    o.Add("score", platform::JSONNode(score));
    o.Add("landings", platform::JSONNode(landings));
    o.Add("onBeat", platform::JSONNode(onBeat));
    o.Add("perfect", platform::JSONNode(judgements.perfect));
    o.Add("good", platform::JSONNode(judgements.good));
    o.Add("miss", platform::JSONNode(judgements.miss));
    o.Add("bestCombo", platform::JSONNode(bestCombo));
    o.Add("holdTicks", platform::JSONNode(holdTicks));
    o.Add("falls", platform::JSONNode(falls));
    o.Add("frames", platform::JSONNode(frames));
    o.Add("seconds", platform::JSONNode(seconds));
    o.Add("worstDriftMs", platform::JSONNode(worstDriftMs));
    o.Add("driftMeanMs", platform::JSONNode(driftMeanMs));
    platform::JSONNode errors = platform::JSONNode::NewArray();
    // Whole tenths of a millisecond: finer is below what a step of the game can tell apart.
    auto tenths = [](double ms) { return std::round(ms * 10.0) / 10.0; };
    for (double e : judgementMs())
        errors.Add(platform::JSONNode(tenths(e)));
    o.Add("judgementMs", errors);
    o.Add("accuracy", platform::JSONNode(tenths(judgements.accuracyPercent())));
    // Mean and spread come from the unrounded errors and are rounded last, so they can differ
    // slightly from values worked out from the list above.
    o.Add("judgementMeanMs", platform::JSONNode(tenths(judgementMeanMs())));
    o.Add("judgementSpreadMs", platform::JSONNode(tenths(judgementSpreadMs())));
    o.Add("scene", platform::JSONNode(scene));
    o.Add("screen", platform::JSONNode(screen));
    // This and the keys below are left out while unset, so a reader must allow for their absence.
    if (seed >= 0)
        o.Add("seed", platform::JSONNode(seed));
    if (!rank.empty())
        o.Add("rank", platform::JSONNode(rank));
    if (replayMatched >= 0)
        o.Add("replayMatched", platform::JSONNode(replayMatched == 1));
    if (!error.empty())
        o.Add("error", platform::JSONNode(error));
    return o.ToString();
}

bool WriteReport(const std::string& path, const RunReport& report)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << report.ToJson() << "\n";
    // A failed open leaves the stream in a failed state and the write does nothing, so this test
    // catches it too.
    if (!out) {
        platform::Log::Write("Error: the run report cannot be written to " + path);
        return false;
    }
    return true;
}

} // namespace automation
