// RunDriver: the driver and the end-of-run listener registered from above the run.
#include "game/run/RunDriver.h"

#include <utility>

namespace automation {

namespace {
RunDriver& driver()
{
    // Built on the first call, so registering from another file's static initialiser still finds a
    // constructed object.
    static RunDriver d;
    return d;
}

RunEndListener& runEndListener()
{
    static RunEndListener l;
    return l;
}
} // namespace

void SetRunDriver(RunDriver d)
{
    driver() = std::move(d);
}

bool AcceptSongFiles(const std::string& midiPath, const std::string& mp3Path)
{
    const RunDriver& d = driver();
    // The empty check comes first because calling an empty std::function throws; with no callback
    // the files are accepted.
    return !d.acceptSongFiles || d.acceptSongFiles(midiPath, mp3Path);
}

bool WatchingReplay()
{
    const RunDriver& d = driver();
    // Here an empty callback gives the opposite default, false: the run counts as played.
    return d.watchingReplay && d.watchingReplay();
}

void SetRunEndListener(RunEndListener listener)
{
    runEndListener() = std::move(listener);
}

void NoteRunEnded(int score, int stars, const std::string& newBestOf)
{
    // An empty listener tests false, so the result is dropped.
    if (const RunEndListener& l = runEndListener())
        l(score, stars, newBestOf);
}

} // namespace automation
