// RunAutomation: the command line's automation. A song played at once (--song ID, --song-record
// FILE) by the built-in player (--autoplay), by nobody (--withhold-input) or by a script; a
// recorded run played again (--replay FILE); or the whole app from start-up driven by a script
// (--script FILE); and the result file (--report FILE) written when the run ends or the app quits.
#pragma once

#include "game/run/RunDriver.h"

#include <string>
#include <vector>

// Reads the options above from the command line. With a song chosen, GameManager's dataSong is set
// and the caller opens the scene "GamePlay"; without one the caller starts the app as usual. False
// when the options cannot be used (the reason is logged, and goes into the report's "error").
bool ConfigureRunAutomation(const std::vector<std::string>& args);

namespace automation {
// The player has left the watched replay: whatever comes next is played for real.
void EndReplayWatch();
} // namespace automation

namespace automation {
// The options last configured (empty values when none).
struct RunOptions {
    std::string songId;
    std::string songRecordPath;
    std::string reportPath;
    std::string scriptPath;
    std::string replayPath;
    bool autoplay = false;
    bool withholdInput = false;
    bool playsSong() const { return !songId.empty() || !songRecordPath.empty() || !replayPath.empty(); }
};
const RunOptions& Options();
} // namespace automation
