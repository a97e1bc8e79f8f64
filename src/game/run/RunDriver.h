// RunDriver: what a run asks of whoever drives it from outside the game scene (the command line's
// automation with its replays, and the recorder of the run), registered from above the run; with
// nothing registered the run answers as one a player plays by hand.
#pragma once

#include <functional>
#include <string>

namespace automation {

struct RunDriver {
    // The song's local files before its course is built: false ends the run.
    std::function<bool(const std::string& midiPath, const std::string& mp3Path)> acceptSongFiles;
    // A replay is being watched, not played.
    std::function<bool()> watchingReplay;
};

// Puts the driver in place; an empty member answers as a hand-played run does.
void SetRunDriver(RunDriver driver);

// Called with the song's local files before its course is built: false when a replay is playing
// and the files differ from the ones it was recorded on (the run then ends with exit code 2).
bool AcceptSongFiles(const std::string& midiPath, const std::string& mp3Path);

// True while a replay is watched (--replay), up to the player leaving its scene: watching is not
// playing, so the run saves no progress, sends no score, counts no play and records no replay.
bool WatchingReplay();

// Who hears that the result screen has the run's score and stars (the run's recorder), or none.
using RunEndListener = std::function<void(int score, int stars, const std::string& newBestOf)>;
void SetRunEndListener(RunEndListener listener);
void NoteRunEnded(int score, int stars, const std::string& newBestOf);

} // namespace automation
