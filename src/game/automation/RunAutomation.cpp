// RunAutomation: the command-line play path: picks the song, installs the input source and watches
// the run from the frame hook to count, measure the sync and write the report; for runs of the
// whole app it counts while a game is open and reports where the app stood when it quit.
#include "game/automation/RunAutomation.h"

#include "Library/Md5.h"
#include "app/audio/AudioOffset.h"
#include "app/scene/TopScreen.h"
#include "app/store/Global.h"
#include "game/automation/Autoplay.h"
#include "game/automation/ReplayInput.h"
#include "game/hud/HoldScreenText.h"
#include "game/ranking/LeaderboardTableView.h"
#include "game/replay/Replay.h"
#include "game/rules/RunRandom.h"
#include "game/rules/RunReport.h"
#include "game/run/GameManager.h"
#include "game/run/MovePlayer.h"
#include "game/run/PoolObject.h"
#include "game/run/StarDiamondActive.h"
#include "game/screens/UIManager.h"
#include "platform/App.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/device/Resources.h"
#include "platform/file/WholeFile.h"
#include "platform/input/ScriptedInput.h"
#include "platform/json/JSONNode.h"
#include "platform/ui/TapPoint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>

using namespace platform;
namespace fs = std::filesystem;

namespace automation {

namespace {

RunOptions& options()
{
    static RunOptions o;
    return o;
}

// The watcher's state across frames.
struct Watch {
    bool sawScene = false;
    bool finished = false;
    double endSeenAt = -1;
    double sceneStartedAt = 0;
    long long framesAtStart = 0;
    int lastHoldScore = 0;
    std::string song;
    // Where the course stood at a moment on the device's wall clock, waiting for the device's fills
    // to tell what the speaker played then.
    struct Shown {
        double wall;
        double seconds;
    };
    std::deque<Shown> shown;
    double driftSum = 0;
    long long driftCount = 0;
};

void noteDrift(RunReport& r, Watch& w, double ms)
{
    r.worstDriftMs = std::max(r.worstDriftMs, ms);
    w.driftSum += ms;
    ++w.driftCount;
    r.driftMeanMs = w.driftSum / static_cast<double>(w.driftCount);
}

// The course against what the speaker played at the same moment. On the mixer that is told by the
// device's fills around the moment, so a moment waits for the next fill; elsewhere (headless, the
// simulated device) it is the device's position now.
void measureDrift(RunReport& r, Watch& w, AudioSource& song, double shown)
{
    const double wall = Audio::Clock() - App::WallLead();
    double heard = 0;
    if (song.HeardAt(wall, heard) == AudioSource::Heard::NoRecord) {
        heard = std::max(0.0, song.time() - App::WallLead());
        noteDrift(r, w, std::abs(shown - heard) * 1000.0);
        return;
    }
    w.shown.push_back({wall, shown});
}

void settleDrift(RunReport& r, Watch& w, AudioSource* song)
{
    while (!w.shown.empty()) {
        double heard = 0;
        const AudioSource::Heard told =
            song ? song->HeardAt(w.shown.front().wall, heard) : AudioSource::Heard::Lost;
        if (told == AudioSource::Heard::Later)
            return;
        if (told == AudioSource::Heard::Known)
            noteDrift(r, w, std::abs(w.shown.front().seconds - heard) * 1000.0);
        w.shown.pop_front();
    }
}

Watch& watch()
{
    static Watch w;
    return w;
}

// The replay being played (--replay), if any.
struct Playback {
    bool active = false;
    bool watching = false; // until the player leaves the replay's scene
    Replay replay;
};

Playback& playback()
{
    static Playback p;
    return p;
}

// Options that cannot be used: the reason goes to the log and, with --report, into the report.
bool refuse(const std::string& why)
{
    Log::Write("Error: " + why);
    if (!options().reportPath.empty()) {
        CurrentReport().error = why;
        WriteReport(options().reportPath, CurrentReport());
    }
    return false;
}

// How long a run may take beyond its song before the watcher gives up (game seconds).
constexpr double spareSeconds = 120;
// The result panel shows 1 s after the end; the report waits a little longer so it is on screen.
constexpr double reportDelay = 1.2;

JSONNode findInCatalogue(const JSONNode& catalogue, const std::string& id)
{
    const JSONNode list = catalogue.Get("data");
    for (int i = 0; i < list.Count(); ++i)
        if (list.At(i).Get("IdMusic").Value() == id)
            return list.At(i);
    return {};
}

JSONNode findSong(const std::string& id)
{
    for (const JSONNode* catalogue : {&Global::dataLoadSongs, &Global::dataLoadSongsAdventure}) {
        JSONNode found = findInCatalogue(*catalogue, id);
        if (!found.IsNone())
            return found.Clone();
    }
    // The stores may not have been loaded: the shipped snapshots hold the same catalogue.
    for (const char* name : {"Data/data", "Data/dataadventure"}) {
        if (auto text = Resources::LoadText(name)) {
            JSONNode found = findInCatalogue(JSONNode::Parse(*text), id);
            if (!found.IsNone())
                return found.Clone();
        }
    }
    return {};
}

// A relative song address that names a file shipped in assets/ is played from there (a file://
// address through the same download and cache path), so automation needs no media server.
void preferShippedFiles(JSONNode& song)
{
    const std::string assets = Resources::AssetsPath();
    for (const char* key : {"Data", "Background"}) {
        const std::string address = song.Get(key).Value();
        if (address.empty() || address.find("://") != std::string::npos)
            continue;
        std::error_code ec;
        const fs::path file = fs::absolute(fs::path(assets) / address, ec);
        if (!ec && fs::is_regular_file(file, ec))
            song.Set(key, JSONNode("file://" + file.lexically_normal().string()));
    }
}

// A song record is one catalogue entry of a few hundred bytes.
constexpr std::size_t MaxRecordBytes = 1024 * 1024;

bool readRecord(const std::string& path, JSONNode& out)
{
    std::string text;
    const platform::FileRead read = platform::ReadWholeFile(path, MaxRecordBytes, text);
    if (!read.ok()) {
        if (!read.reason.empty())
            platform::Log::Write("The song record " + path + " cannot be read: " + read.reason);
        return false;
    }
    out = JSONNode::Parse(text);
    return out.IsObject();
}

void finish(bool quit, int code)
{
    Watch& w = watch();
    if (w.finished)
        return;
    w.finished = true;
    RunReport& r = CurrentReport();
    r.seconds = Time::timeAsDouble - w.sceneStartedAt;
    r.scene = World::ActiveSceneName();
    r.screen = TopScreen::Current();
    if (const Playback& p = playback(); p.active && r.error.empty())
        r.replayMatched = r.completed == p.replay.completed && r.score == p.replay.score &&
                          r.stars == p.replay.stars && r.landings == p.replay.landings;
    if (!options().reportPath.empty())
        WriteReport(options().reportPath, r);
    Log::Write("Run report: " + r.ToJson());
    if (quit)
        App::Quit(code);
}

// What the open game scene shows: hold ticks, the sync of the rig with the song, score and stars.
void observeGame(RunReport& r, Watch& w)
{
    r.seed = RunRandom::Seed();
    GameManager* game = GameManager::Instance;
    MovePlayer* rig = MovePlayer::Instance;
    PoolObject* pool = PoolObject::Instance;
    if (HoldScreenText* hold = HoldScreenText::Instance) {
        if (hold->score > w.lastHoldScore)
            r.holdTicks += hold->score - w.lastHoldScore;
        w.lastHoldScore = hold->score;
    }
    // Sync: the rig's distance over its speed against the song's position, while both run.
    AudioSource* song = game ? game->audioSource.get() : nullptr;
    settleDrift(r, w, song);
    if (rig && pool && song && rig->playgame && song->isPlaying() && !song->isPaused()) {
        // The course shows the song less the audio offset: the offset is no drift.
        const double z = rig->transform().position().z;
        if (z > rig->startZ() && z < pool->lastPosition)
            measureDrift(r, w, *song, (z - rig->startZ()) / rig->_moveSpeed + AudioOffset::Seconds());
    }
    if (game && UIManager::Instance) {
        r.score = UIManager::Instance->CurrentScore();
        // The result screen has the last word: a third star also asks for accuracy.
        r.stars = UIManager::Instance->ResultShown()
                      ? UIManager::Instance->CurrentStar()
                      : std::max(UIManager::Instance->CurrentStar(), StarDiamondActive::numStars);
    }
    // The last rank the result screen's ranking showed stays in the report after the screen is left.
    if (LeaderboardTableView::Instance)
        if (const std::string rank = LeaderboardTableView::Instance->rankShown(); !rank.empty())
            r.rank = rank;
    if (game) {
        r.completed = game->isComplete;
        r.gameOver = game->isGameOver;
    }
}

// A run of the whole app goes on until the app quits; games played on the way are counted.
void watchApp()
{
    RunReport& r = CurrentReport();
    r.frames = App::FrameCount();
    if (World::ActiveSceneName() == "GamePlay")
        observeGame(r, watch());
}

void onFrame()
{
    Watch& w = watch();
    if (w.finished)
        return;
    if (!options().playsSong()) {
        watchApp();
        return;
    }
    const bool inGame = World::ActiveSceneName() == "GamePlay";
    if (!inGame) {
        // The run left its scene before it ended, or its song was refused before the scene showed a
        // frame: it could not start. A headless run has nobody to carry on in the menu, so it quits.
        if (w.sawScene || !CurrentReport().error.empty()) {
            if (CurrentReport().error.empty())
                CurrentReport().error = "the run left the game scene";
            finish(!options().reportPath.empty() || App::IsHeadless(), 1);
        }
        return;
    }
    if (!w.sawScene) {
        w.sawScene = true;
        w.sceneStartedAt = Time::timeAsDouble;
        w.framesAtStart = App::FrameCount();
    }
    RunReport& r = CurrentReport();
    // Frames shown, not steps of the game: at 30 fps a run shows half the frames it shows at 60.
    r.frames = App::FrameCount() - w.framesAtStart;
    observeGame(r, w);

    GameManager* game = GameManager::Instance;
    PoolObject* pool = PoolObject::Instance;
    if (game && (game->isComplete || game->isGameOver)) {
        if (w.endSeenAt < 0)
            w.endSeenAt = Time::timeAsDouble;
        if (Time::timeAsDouble - w.endSeenAt >= reportDelay)
            finish(!options().reportPath.empty(), 0);
        return;
    }
    const double limit = (pool && pool->lastTime > 0 ? pool->lastTime / 1000.0 : 600.0) + spareSeconds;
    if (!options().reportPath.empty() && Time::timeAsDouble - w.sceneStartedAt > limit) {
        r.error = "the run did not end in time";
        finish(true, 1);
    }
}

// A whole-app run with a script and the built-in player: the script finds its way through the menus
// and the player plays each run the script opens.
class ScriptAndAutoplay : public InputSource {
public:
    ScriptAndAutoplay(std::unique_ptr<InputSource> script, std::unique_ptr<InputSource> player)
        : script(std::move(script)), player(std::move(player))
    {
    }
    void Poll(double gameTime) override
    {
        script->Poll(gameTime);
        player->Poll(gameTime);
    }

private:
    std::unique_ptr<InputSource> script;
    std::unique_ptr<InputSource> player;
};

// A tap the script cannot play ends the run: a script that lost its way proves nothing.
void onScriptFailure(const std::string& why)
{
    if (CurrentReport().error.empty())
        CurrentReport().error = why;
    finish(false, 2);
    App::Quit(2);
}

// The replay's answers to the run (registered as its driver).
bool acceptSongFiles(const std::string& midiPath, const std::string& mp3Path)
{
    const Playback& p = playback();
    if (!p.watching)
        return true;
    const std::string chart = Replay::ChartMd5(midiPath, true);
    const std::string audio = Library::Md5::HashFile(mp3Path);
    if (chart == p.replay.chartMd5 && audio == p.replay.audioMd5)
        return true;
    const std::string why = "the replay was recorded on another song: its chart and audio have MD5 " +
                            p.replay.chartMd5 + " and " + p.replay.audioMd5 + ", the song's files " +
                            (chart.empty() ? "(unreadable)" : chart) + " and " +
                            (audio.empty() ? "(unreadable)" : audio);
    Log::Write("Error: " + why);
    CurrentReport().error = why;
    finish(true, 2);
    return false;
}

bool watchingReplay()
{
    return playback().watching;
}
} // namespace

const RunOptions& Options()
{
    return options();
}

void EndReplayWatch()
{
    Playback& p = playback();
    if (!p.watching)
        return;
    p.watching = false;
    // The next run draws its own course and is played by the player.
    RunRandom::SetFixedSeed(std::nullopt);
    Input::SetSource(nullptr);
}

} // namespace automation

bool ConfigureRunAutomation(const std::vector<std::string>& args)
{
    using namespace automation;
    RunOptions& o = options();
    o = RunOptions{};
    bool badSeed = false, fixedSeed = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--song" && hasValue)
            o.songId = args[++i];
        else if (a == "--song-record" && hasValue)
            o.songRecordPath = args[++i];
        else if (a == "--report" && hasValue)
            o.reportPath = args[++i];
        else if (a == "--script" && hasValue)
            o.scriptPath = args[++i];
        else if (a == "--replay" && hasValue)
            o.replayPath = args[++i];
        else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--withhold-input")
            o.withholdInput = true;
        else if (a == "--seed" && hasValue) {
            char* end = nullptr;
            const std::string& value = args[++i];
            const unsigned long long seed = std::strtoull(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || value[0] == '-' || seed > 0xFFFFFFFFull)
                badSeed = true;
            else
                RunRandom::SetFixedSeed(static_cast<uint32_t>(seed));
            fixedSeed = true;
        }
    }
    ResetReport();
    watch() = Watch{};
    playback() = Playback{};
    SetRunDriver({acceptSongFiles, watchingReplay});
    if (badSeed)
        return refuse("--seed takes a whole number from 0 to 4294967295");
    if (!o.replayPath.empty()) {
        if (!o.songId.empty() || !o.songRecordPath.empty() || !o.scriptPath.empty() || o.autoplay ||
            o.withholdInput || fixedSeed)
            return refuse("--replay plays the song, seed and touches it recorded; it takes no --song, "
                          "--song-record, --script, --autoplay, --withhold-input or --seed");
        Playback& p = playback();
        if (std::string why; !Replay::Load(o.replayPath, p.replay, why))
            return refuse(why);
        p.active = p.watching = true;
        RunRandom::SetFixedSeed(p.replay.seed);
    }
    if (!o.scriptPath.empty()) {
        std::unique_ptr<ScriptedInput> script = ScriptedInput::FromFile(o.scriptPath);
        if (!script)
            return refuse("the input script " + o.scriptPath + " cannot be read");
        script->SetTapResolver(TapPointOfPath);
        script->onFailure = onScriptFailure;
        if (!o.playsSong() && o.autoplay)
            Input::SetSource(
                std::make_unique<ScriptAndAutoplay>(std::move(script), std::make_unique<Autoplay>()));
        else
            Input::SetSource(std::move(script));
    } else if (!o.playsSong() && o.autoplay) {
        Input::SetSource(std::make_unique<Autoplay>());
    }
    if (!o.playsSong()) {
        if (!o.reportPath.empty() || !o.scriptPath.empty()) {
            App::SetFrameHook(onFrame);
            App::SetExitHook([] { finish(false, 0); });
        }
        return true;
    }

    JSONNode song;
    if (playback().active) {
        // A catalogue song plays from this game's own catalogue, as --song would; the record kept in
        // the replay serves for any other. The content hashes decide whether the files match.
        const Replay& replay = playback().replay;
        song = replay.songId.empty() ? JSONNode() : findSong(replay.songId);
        if (song.IsNone())
            song = replay.song.Clone();
        else
            preferShippedFiles(song);
        Input::SetSource(std::make_unique<ReplayInput>(replay.events, replay.clock, replay.clockStep));
        GameManager::StartNextAtOnce(replay.quickStart);
    } else if (!o.songRecordPath.empty()) {
        if (!readRecord(o.songRecordPath, song))
            return refuse("the song record " + o.songRecordPath + " cannot be read as a JSON object");
    } else {
        song = findSong(o.songId);
        if (song.IsNone())
            return refuse("no catalogue song has IdMusic " + o.songId);
        preferShippedFiles(song);
    }
    if (o.scriptPath.empty() && (o.autoplay || o.withholdInput))
        Input::SetSource(std::make_unique<Autoplay>(o.withholdInput));

    GameManager::dataSong = song;
    watch().song = song.Get("Name").Value();
    App::SetFrameHook(onFrame);
    App::SetExitHook([] { finish(false, 0); });
    Log::Write("Playing " + song.Get("Name").Value() +
               (o.autoplay          ? " with autoplay"
                : playback().active ? " from the replay " + o.replayPath
                                    : ""));
    return true;
}
