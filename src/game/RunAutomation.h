// RunAutomation: playing a song straight from the command line, for automation: which song
// (--song ID, --song-record FILE), who plays it (--autoplay, --script FILE) and the result file
// (--report FILE) written when the run ends.
#pragma once

#include <string>
#include <vector>

// Reads the options above from the command line. True when a song was chosen: GameManager's
// dataSong is set and the caller opens the scene "GamePlay". False with nothing chosen, or when the
// options cannot be used (the reason is logged).
bool ConfigureRunAutomation(const std::vector<std::string>& args);

namespace automation {
// The options last configured (empty values when none).
struct RunOptions {
    std::string songId;
    std::string songRecordPath;
    std::string reportPath;
    std::string scriptPath;
    bool autoplay = false;
    bool withholdInput = false;
};
const RunOptions& Options();
}
