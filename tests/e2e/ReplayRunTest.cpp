// Whole-app runs that record and replay: a recorded run of a demo song plays again to the same
// result at several frame rates, the best score keeps its replay, a scripted run is the same run
// every time, and a replay that does not fit the song, is cut short or is too new starts nothing.
#include "AppRun.h"

#include "Library/Md5.h"
#include "tools/services/ServicesHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::JSONNode;
using services::test::ServicesHarness;

fs::path keptDir(const std::string& name)
{
    const fs::path dir =
        fs::temp_directory_path() / ("tambrel-replay-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Plays song `id` with autoplay and seed `seed`, and keeps the replay it wrote at `replay`.
e2e::AppRun recordRun(const std::string& id, int seed, const fs::path& replay, const std::string& extra = "")
{
    return e2e::runApp("record-" + id,
                       "--song " + id + " --autoplay --seed " + std::to_string(seed) + " " + extra, "", false,
                       [&](const fs::path& data) {
                           std::error_code ec;
                           fs::copy_file(data / "replays" / "last.json", replay, ec);
                       });
}

// What a run keeps in a data folder: the save as the tool reads it, less what counts app starts (a
// replay is watched in an app that was started), the server's switches and the song files cached,
// and the replays' bytes.
std::string keptState(const fs::path& data)
{
    JSONNode save = e2e::showSave(data);
    save.Remove("unknown");
    save.Remove("data state");
    save.Get("app data").Get("content").Remove("countPlayApp");
    std::string state = save.ToString();
    for (const auto& entry : fs::directory_iterator(data / "replays"))
        state += "\n" + entry.path().filename().string() + ": " + e2e::readFile(entry.path());
    return state;
}

// The report without the count of frames shown, which follows the frame rate, not the run.
std::string runPart(JSONNode report)
{
    report.Remove("frames");
    return report.ToString();
}

} // namespace

TEST(ReplayRun, ARecordedRunReplaysToTheSameScoreAndStarsAtAnyFrameRate)
{
    const fs::path dir = keptDir("same");
    const fs::path replay = dir / "song3.json";
    const e2e::AppRun recorded = recordRun("3", 11, replay);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    ASSERT_TRUE(fs::exists(replay)) << recorded.log;
    const JSONNode file = JSONNode::Parse(e2e::readFile(replay));
    EXPECT_EQ(file.Get("songId").Value(), "3");
    EXPECT_EQ(file.Get("seed").AsInt(), 11);
    EXPECT_EQ(file.Get("result").Get("score").AsInt(), recorded.report.Get("score").AsInt());
    EXPECT_GT(file.Get("events").Count(), 2 * recorded.report.Get("landings").AsInt() / 2);

    for (int fps : {30, 60, 144}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        const e2e::AppRun played =
            e2e::runApp("replay-" + std::to_string(fps),
                        "--replay " + replay.string() + " --frame-rate " + std::to_string(fps));
        ASSERT_EQ(played.exitCode, 0) << played.log;
        EXPECT_TRUE(played.report.Get("completed").AsBool());
        EXPECT_EQ(played.report.Get("score").AsInt(), recorded.report.Get("score").AsInt());
        EXPECT_EQ(played.report.Get("stars").AsInt(), recorded.report.Get("stars").AsInt());
        EXPECT_EQ(played.report.Get("landings").AsInt(), recorded.report.Get("landings").AsInt());
        EXPECT_EQ(played.report.Get("seed").AsInt(), 11);
        EXPECT_TRUE(played.report.Get("replayMatched").AsBool());
    }
    fs::remove_all(dir);
}

// On a sound device the song clock follows the device's smoothed position, not the game clock: a
// replay keeps the clock's every step, so a run recorded there replays headless to the same score.
TEST(ReplayRun, ARunOnASoundDeviceReplaysHeadlessToTheSameScoreAndStars)
{
    const fs::path dir = keptDir("device");
    const fs::path replay = dir / "song6.json";
    const e2e::AppRun recorded = recordRun("6", 7, replay, "--simulated-device 42");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    ASSERT_TRUE(recorded.report.Get("completed").AsBool()) << recorded.report.ToString();
    // The course kept with the music the device played: never a whole 46 ms fill of the simulated
    // device behind or ahead, and well within one on average.
    EXPECT_LT(recorded.report.Get("worstDriftMs").AsFloat(), 46) << recorded.report.ToString();
    EXPECT_LT(recorded.report.Get("driftMeanMs").AsFloat(), 20) << recorded.report.ToString();
    // The device moved the clock by uneven steps: no single run of equal advances.
    const JSONNode clock = JSONNode::Parse(e2e::readFile(replay)).Get("clock");
    ASSERT_GT(clock.Count(), 100);
    for (int fps : {30, 60, 144}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        const e2e::AppRun played =
            e2e::runApp("device-" + std::to_string(fps),
                        "--replay " + replay.string() + " --frame-rate " + std::to_string(fps));
        ASSERT_EQ(played.exitCode, 0) << played.log;
        EXPECT_EQ(played.report.Get("score").AsInt(), recorded.report.Get("score").AsInt());
        EXPECT_EQ(played.report.Get("stars").AsInt(), recorded.report.Get("stars").AsInt());
        EXPECT_EQ(played.report.Get("landings").AsInt(), recorded.report.Get("landings").AsInt());
        EXPECT_TRUE(played.report.Get("replayMatched").AsBool()) << played.report.ToString();
    }
    fs::remove_all(dir);
}

// Watching a replay is not playing: the save and the replays of another song's run stay as they
// were (no score, stars, song played, last or best replay), and the result screen asks the server
// nothing, so no score leaves the game.
TEST(ReplayRun, WatchingAReplayKeepsAndSendsNothing)
{
    const fs::path dir = keptDir("watch");
    const fs::path replay = dir / "song3.json";
    ASSERT_EQ(recordRun("3", 8, replay).exitCode, 0);
    const fs::path kept = dir / "data";
    const e2e::AppRun own =
        e2e::runApp("watch-own", "--song 2 --autoplay --seed 5", "", false,
                    [&](const fs::path& data) { fs::copy(data, kept, fs::copy_options::recursive); });
    ASSERT_EQ(own.exitCode, 0) << own.log;
    const std::string before = keptState(kept);
    ASSERT_NE(before.find("last.json"), std::string::npos) << before;
    ASSERT_NE(before.find("\"IdMusicPlayLast\":\"2\""), std::string::npos) << before;

    const std::string assets = std::string(TAMBREL_SOURCE_DIR) + "/assets";
    ServicesHarness services{{"--catalogue", assets + "/Data", "--media", assets}};
    const std::string base = "http://127.0.0.1:" + std::to_string(services.port());
    const fs::path config = dir / "config.json";
    std::ofstream(config) << R"({"UrlServers": [{"index": 0, "name": "sv2", "server": ")" << base
                          << R"(/sv2/api/"}], "X_API_KEY": ")" << services::test::kTestApiKey
                          << R"(", "MediaBaseUrl": ")" << base << R"(/api/"})";
    auto boardRequests = [&] {
        int count = 0;
        const JSONNode requests = JSONNode::Parse(services.get("/__admin/requests").body);
        for (const JSONNode& request : requests.Children())
            count += request.Get("action").Value().rfind("get_scores_by_music", 0) == 0;
        return count;
    };

    std::string after;
    const e2e::AppRun watched = e2e::runApp(
        "watch", "--replay " + replay.string() + " --config " + config.string(), "", false,
        [&](const fs::path& data) { after = keptState(data); },
        [&](const fs::path& data) { fs::copy(kept, data, fs::copy_options::recursive); });
    ASSERT_EQ(watched.exitCode, 0) << watched.log;
    EXPECT_TRUE(watched.report.Get("replayMatched").AsBool()) << watched.report.ToString();
    EXPECT_EQ(after, before);

    EXPECT_EQ(boardRequests(), 0);

    // The same song played, not watched, does ask the board with its score.
    const e2e::AppRun played =
        e2e::runApp("watch-played", "--song 3 --autoplay --seed 8 --config " + config.string());
    ASSERT_EQ(played.exitCode, 0) << played.log;
    EXPECT_GT(boardRequests(), 0);
    fs::remove_all(dir);
}

TEST(ReplayRun, TheBestScoreKeepsItsReplayAndALowerOneDoesNotReplaceIt)
{
    const fs::path dir = keptDir("best");
    const std::string data = "--data-dir " + (dir / "data").string();
    const fs::path best = dir / "data" / "replays" / ("best-" + Library::Md5::Hash("2") + ".json");
    const fs::path last = dir / "data" / "replays" / "last.json";

    const e2e::AppRun good = e2e::runApp("best-a", "--song 2 --autoplay --seed 5 " + data);
    ASSERT_EQ(good.exitCode, 0) << good.log;
    ASSERT_TRUE(fs::exists(best));
    const std::string bestText = e2e::readFile(best);
    EXPECT_EQ(bestText, e2e::readFile(last));

    // Touches withheld after the start: a fall, a lower score, a new last replay and the same best.
    const e2e::AppRun poor = e2e::runApp("best-b", "--song 2 --withhold-input --seed 5 " + data);
    ASSERT_EQ(poor.exitCode, 0) << poor.log;
    ASSERT_LT(poor.report.Get("score").AsInt(), good.report.Get("score").AsInt());
    EXPECT_NE(e2e::readFile(last), bestText);
    EXPECT_EQ(e2e::readFile(best), bestText);
    fs::remove_all(dir);
}

// A script of the touches an autoplay run of song 1 made: its start tap, down at 2 s and up at
// 2.05 s, then every touch at the same game time after the start as in the recording ("wait" counts
// from the game screen, which comes on in the step after the release on the overlay).
std::string scriptFromRecording(const fs::path& replay)
{
    const JSONNode events = JSONNode::Parse(e2e::readFile(replay)).Get("events");
    std::string script = R"([{"t":2,"x":360,"y":192,"down":true},{"t":2.05,"x":360,"y":192,"down":false})";
    for (int i = 0; i < events.Count(); ++i) {
        const JSONNode e = events.At(i);
        if (e.Get("screen").Value() != "game" || e.Get("touch").Value() == "moved")
            continue;
        const double t = 2.05 + 1.0 / 120 + e.Get("wait").AsDouble();
        script += R"(,{"t":)" + std::to_string(t) + R"(,"x":360,"y":192,"down":)" +
                  (e.Get("touch").Value() == "began" ? "true}" : "false}");
    }
    return script + "]";
}

TEST(ReplayRun, TheSameSongSeedAndScriptGiveByteIdenticalReports)
{
    const fs::path dir = keptDir("script");
    const e2e::AppRun recorded = recordRun("1", 4, dir / "song1.json");
    ASSERT_EQ(recorded.exitCode, 0);
    const std::string script = scriptFromRecording(dir / "song1.json");
    std::vector<std::string> reports;
    for (int i = 0; i < 10; ++i) {
        const e2e::AppRun run = e2e::runApp("script-" + std::to_string(i), "--song 1 --seed 9", script);
        ASSERT_EQ(run.exitCode, 0) << run.log;
        reports.push_back(run.report.ToString());
        EXPECT_EQ(reports.back(), reports.front()) << "run " << i;
    }
    // The recorded touches, as a script, land everything the recorded run landed.
    EXPECT_EQ(JSONNode::Parse(reports.front()).Get("landings").AsInt(),
              recorded.report.Get("landings").AsInt())
        << reports.front();
    // The game steps its own clock whatever the frame rate: only the count of frames shown differs.
    for (int fps : {30, 144}) {
        const e2e::AppRun run =
            e2e::runApp("script-fps", "--song 1 --seed 9 --frame-rate " + std::to_string(fps), script);
        ASSERT_EQ(run.exitCode, 0) << run.log;
        EXPECT_EQ(runPart(run.report), runPart(JSONNode::Parse(reports.front()))) << fps << " fps";
    }
    fs::remove_all(dir);
}

struct BadReplay {
    std::string name;
    std::function<std::string(const std::string&)> change; // the recorded file's text in, the bad one out
    std::string error;                                     // what the report's "error" says
};

TEST(ReplayRun, AReplayThatDoesNotFitStartsNothing)
{
    const fs::path dir = keptDir("bad");
    const fs::path replay = dir / "song1.json";
    ASSERT_EQ(recordRun("1", 2, replay).exitCode, 0);
    const std::string text = e2e::readFile(replay);
    auto replaced = [](std::string s, const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        return at == std::string::npos ? std::string() : s.replace(at, from.size(), to);
    };
    const std::vector<BadReplay> cases{
        {"another song",
         [&](const std::string& s) { return replaced(s, R"("songId":"1")", R"("songId":"4")"); },
         "recorded on another song"},
        {"cut short", [](const std::string& s) { return s.substr(0, s.size() / 2); }, "cut short"},
        {"newer format",
         [&](const std::string& s) { return replaced(s, R"("version":3,)", R"("version":4,)"); },
         "newer than this game reads"},
    };
    for (const BadReplay& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bad = c.change(text);
        ASSERT_FALSE(bad.empty());
        const fs::path file = dir / "bad.json";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bad;
        bool recorded = true;
        const e2e::AppRun run =
            e2e::runApp("bad", "--replay " + file.string(), "", false,
                        [&](const fs::path& data) { recorded = fs::exists(data / "replays" / "last.json"); });
        EXPECT_EQ(run.exitCode, 2) << run.log;
        EXPECT_NE(run.report.Get("error").Value().find(c.error), std::string::npos) << run.report.ToString();
        EXPECT_NE(run.log.find("Error: " + run.report.Get("error").Value()), std::string::npos) << run.log;
        // No tap to start, no landing, nothing recorded.
        EXPECT_NE(run.report.Get("screen").Value(), "tap_to_start");
        EXPECT_EQ(run.report.Get("landings").AsInt(), 0);
        EXPECT_FALSE(recorded);
    }
    // A replay brings its own song, seed and touches: another source of them is refused.
    for (const char* extra : {"--autoplay", "--seed 3", "--song 2"}) {
        const e2e::AppRun run = e2e::runApp("both", "--replay " + replay.string() + " " + extra);
        EXPECT_EQ(run.exitCode, 2) << extra;
        EXPECT_NE(
            run.report.Get("error").Value().find("--replay plays the song, seed and touches it recorded"),
            std::string::npos)
            << run.report.ToString();
    }
    fs::remove_all(dir);
}
