// Whole-app runs that record and replay: a recorded run of a demo song plays again to the same
// result at several frame rates, the best score keeps its replay, a scripted run is the same run
// every time, and a replay that does not fit the song, is cut short or is too new starts nothing.
#include "AppRun.h"

#include "Library/Md5.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::JSONNode;

fs::path keptDir(const std::string& name)
{
    const fs::path dir =
        fs::temp_directory_path() / ("tambrel-replay-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Plays song `id` with autoplay and seed `seed`, and keeps the replay it wrote at `replay`.
e2e::AppRun recordRun(const std::string& id, int seed, const fs::path& replay)
{
    return e2e::runApp("record-" + id, "--song " + id + " --autoplay --seed " + std::to_string(seed), "",
                       false, [&](const fs::path& data) {
                           std::error_code ec;
                           fs::copy_file(data / "replays" / "last.json", replay, ec);
                       });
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
         [&](const std::string& s) { return replaced(s, R"("version":2,)", R"("version":3,)"); },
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
