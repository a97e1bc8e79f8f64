// ReplayRecorder: the input observer of the game scene and the writing of replays/last.json.
#include "game/automation/ReplayRecorder.h"

#include "Library/Md5.h"
#include "game/automation/RunAutomation.h"
#include "game/rules/RunRandom.h"
#include "game/rules/RunReport.h"
#include "game/run/GameManager.h"
#include "game/run/MovePlayer.h"
#include "game/screens/GamePlayTopScreen.h"
#include "game/screens/UIManager.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace platform;
namespace fs = std::filesystem;

void ReplayClock::Observe(double now)
{
    std::string screen = GamePlayTopScreen();
    if (screen != current) {
        current = std::move(screen);
        changedAt = now;
    }
}

// The rig's clock: the song's time as the run judges taps and places the rig (the player's audio
// offset applied), so a playback reproduces the judgement whatever the device or offset.
double ReplayClock::songTime()
{
    MovePlayer* rig = MovePlayer::Instance;
    return rig ? rig->PlayTime() : 0.0;
}

double ReplayClock::songTimeAt(double gameTime)
{
    MovePlayer* rig = MovePlayer::Instance;
    return rig ? rig->PlayTimeAt(gameTime) : 0.0;
}

bool ReplayClock::songPlaying()
{
    MovePlayer* rig = MovePlayer::Instance;
    return rig && rig->songClock.running();
}

long long ReplayClock::songSteps()
{
    MovePlayer* rig = MovePlayer::Instance;
    return rig ? static_cast<long long>(rig->songClock.steps()) : 0;
}

void ReplayRecorder::Awake()
{
    Instance = this;
    automation::SetRunEndListener(
        [this](int score, int stars, const std::string& newBestOf) { EndRun(score, stars, newBestOf); });
    watchOnly = automation::WatchingReplay();
    replay.seed = RunRandom::Seed();
    replay.song = GameManager::dataSong.Clone();
    replay.songId = replay.song.Get("IdMusic").Value();
    landingsBefore = automation::CurrentReport().landings;
    runClock.Observe(Time::timeAsDouble);
    Input::SetObserver([this](const InputEvent& e) { record(e); });
}

void ReplayRecorder::LateUpdate()
{
    // Once the run has ended its replay is written: the course running on under the result screen
    // adds nothing to it.
    if (ended)
        return;
    placeOnSongClock();
    keepClockSteps();
    // The app's fixed steps let a playback repeat the clock step by step; a step of another length
    // (a test that steps the game itself) does not.
    const bool fixedStep = std::abs(Time::unscaledDeltaTime - Time::fixedDeltaTime) < 1e-6;
    if (firstStep)
        replay.clockStep = fixedStep ? Time::fixedDeltaTime : 0;
    else if (!fixedStep)
        replay.clockStep = 0;
    firstStep = false;
    runClock.Observe(Time::timeAsDouble);
    // The song's files, once downloaded: the scene may take the run controller down first.
    if (midiPath.empty())
        if (GameManager* game = GameManager::Instance; game && !game->midipath.empty()) {
            midiPath = game->midipath;
            mp3Path = game->mp3path;
        }
}

void ReplayRecorder::OnDestroy()
{
    Input::SetObserver({});
    if (watchOnly)
        automation::EndReplayWatch();
    // A run left before its end (home from the pause screen) is still the run played last.
    if (!ended && !replay.events.empty()) {
        ended = true;
        save();
    }
    if (Instance == this) {
        Instance = nullptr;
        automation::SetRunEndListener({});
    }
}

void ReplayRecorder::record(const InputEvent& event)
{
    if (ended)
        return;
    // An event with its own time (the window's, the player's) is placed there.
    const double now = Time::timeAsDouble;
    const double at = event.time == Input::Unstamped ? now : std::min(event.time, now);
    ReplayEvent e;
    e.playing = ReplayClock::songPlaying();
    e.t = e.playing ? ReplayClock::songTimeAt(at) : ReplayClock::songTime();
    if (e.playing) {
        e.step = ReplayClock::songSteps();
        unplaced.push_back({replay.events.size(), at});
    }
    e.screen = runClock.screen();
    e.wait = at - runClock.since();
    e.input = event;
    e.input.time = Input::Unstamped;
    replay.events.push_back(std::move(e));
}

// Taken each step, as the rig may go before the recorder does.
void ReplayRecorder::keepClockSteps()
{
    if (MovePlayer* rig = MovePlayer::Instance; rig && rig->songClock.steps() > replay.clock.size()) {
        const std::vector<double>& all = rig->songClock.advances();
        replay.clock.insert(replay.clock.end(), all.begin() + static_cast<long>(replay.clock.size()),
                            all.end());
    }
}

// The song clock reads the step's own position once the step has begun (on a sound device it
// converges on the device then): a touch is judged by that reading, so it is kept by it too.
void ReplayRecorder::placeOnSongClock()
{
    for (const Unplaced& u : unplaced)
        if (u.index < replay.events.size())
            replay.events[u.index].t = ReplayClock::songTimeAt(u.at);
    unplaced.clear();
}

void ReplayRecorder::EndRun(int score, int stars, const std::string& newBestOf)
{
    if (ended)
        return;
    ended = true;
    replay.score = score;
    replay.stars = stars;
    if (GameManager* game = GameManager::Instance) {
        replay.completed = game->isComplete;
        replay.quickStart = game->startedAtOnce();
    }
    const bool saved = save();
    if (MovePlayer* rig = MovePlayer::Instance)
        rig->songClock.StopKeepingAdvances();
    if (!saved || newBestOf.empty())
        return;
    std::error_code ec;
    fs::copy_file(Replay::LastPath(), Replay::BestPath(newBestOf), fs::copy_options::overwrite_existing, ec);
    if (ec)
        Log::Write("Error: the best replay cannot be kept at " + Replay::BestPath(newBestOf));
}

bool ReplayRecorder::save()
{
    placeOnSongClock();
    keepClockSteps();
    if (watchOnly)
        return false;
    // Without the song's files there was no run to play again.
    if (midiPath.empty() || mp3Path.empty())
        return false;
    replay.chartMd5 = Replay::ChartMd5(midiPath, true);
    replay.audioMd5 = Library::Md5::HashFile(mp3Path);
    replay.landings = automation::CurrentReport().landings - landingsBefore;
    if (replay.chartMd5.empty() || replay.audioMd5.empty() || !replay.Save(Replay::LastPath())) {
        Log::Write("Error: the replay cannot be written to " + Replay::LastPath());
        return false;
    }
    return true;
}
