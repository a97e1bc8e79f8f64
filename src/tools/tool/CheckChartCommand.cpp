// check-chart: tells a chart author whether a MIDI file makes a course, by the same rules the
// course builder lays tiles with: beat 0 and every beat holding key 45 is a landing position,
// every key-39 note a camera marker, and the gap before each landing sizes one tile. With --runs N
// it also plays the chart with the game's built-in player under N seeds (ChartRuns); with
// --audio SONG it measures how the landings sit on the song's attacks (chart-fit, which runs in
// tambrel-tool-app beside this binary, as it needs the audio decoder).
#include "Library/MidiParser.h"
#include "tools/tool/ChartRuns.h"
#include "tools/tool/Commands.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace tool {
namespace {

using platform::JSONNode;

// Defaults equal to the GamePlay scene's values (speed 20, a pool of 10 tiles, limitLength 21);
// pass --speed, --pool and --limit to try others. Without --limit a tile holds from a gap of one
// second on: a bar is its gap in world units plus 1, so the limit is speed x 1 s + 1.
constexpr double DefaultSpeed = 20;
constexpr int DefaultPool = 10;
constexpr double HoldGapSeconds = 1.0;

constexpr int LandingKey = 45;
constexpr int CameraKey = 39;

struct Course {
    std::vector<double> location;        // z of every landing position
    std::vector<double> objectScaleList; // gap leading to landing i+1, in ms x speed / 10
    std::vector<double> gapMs;           // the same gaps in milliseconds
    int cameraMarkers = 0;
    int backwardBeats = 0; // beats earlier than the beat before them (the merge keeps a later track's time)
    size_t firstBackward = 0; // the first such beat
    double firstBackwardMs = 0, beforeItMs = 0;
};

Course layOut(const Library::BeatList& beats, float moveSpeed)
{
    Course course;
    double previousLanding = 0; // time of the last key-45 beat with index 1 or more
    // As the course builder does, a beat earlier than one before it is laid at the latest time
    // before it, so the course never steps back and no gap is negative.
    double latest = 0;
    const float scale = moveSpeed / 10;
    for (size_t i = 0; i < beats.size(); ++i) {
        const double own = beats[i].CurrentTime;
        if (i > 0 && own < beats[i - 1].CurrentTime && course.backwardBeats++ == 0) {
            course.firstBackward = i;
            course.firstBackwardMs = own;
            course.beforeItMs = beats[i - 1].CurrentTime;
        }
        latest = i == 0 ? own : std::max(latest, own);
        const double t = latest;
        bool landingNote = false;
        for (const Library::Note& note : beats[i].Notes) {
            if (note.Number == CameraKey)
                ++course.cameraMarkers;
            else if (note.Number == LandingKey)
                landingNote = true;
        }
        if (i == 0 || landingNote)
            course.location.push_back(t / 1000 * moveSpeed);
        if (i > 0 && landingNote) {
            course.objectScaleList.push_back((t - previousLanding) * scale);
            course.gapMs.push_back(t - previousLanding);
            previousLanding = t;
        }
    }
    return course;
}

JSONNode number(double value)
{
    return JSONNode(value);
}

// chart-fit's report for the chart and its song, from tambrel-tool-app beside this executable.
JSONNode audioFit(const std::string& chart, const std::string& song, bool encrypted)
{
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string app = (self.parent_path() / "tambrel-tool-app").string();
    std::vector<std::string> args{app, "chart-fit", chart, "--audio", song};
    if (encrypted)
        args.push_back("--encrypted");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error(std::string("cannot measure the chart against its song: ") +
                                 std::strerror(errno));
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&files, out[0]);
    posix_spawn_file_actions_addclose(&files, out[1]);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, app.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    close(out[1]);
    std::string text;
    if (!failed) {
        char block[4096];
        for (ssize_t n; (n = read(out[0], block, sizeof block)) != 0;) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            text.append(block, size_t(n));
        }
    }
    close(out[0]);
    if (failed)
        throw std::runtime_error("cannot start " + app + ": " + std::strerror(failed));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the chart could not be measured against " + song);
    return JSONNode::Parse(text);
}

} // namespace

int CheckChart(Options& options)
{
    bool encrypted = options.Flag("--encrypted");
    double speed = options.Number("--speed", DefaultSpeed);
    double poolValue = options.Number("--pool", DefaultPool);
    double limitLength = options.Number("--limit", -1);
    const double runs = options.Number("--runs", 0);
    const double jobs = options.Number("--jobs", 1);
    std::optional<std::string> audio = options.Value("--audio");
    const bool measureFit = audio.has_value();
    std::string path = options.Positional("FILE");
    options.Done();
    if (runs < 0 || runs != int(runs) || runs > 100000)
        throw UsageError("--runs must be a whole number of runs");
    if (jobs < 1 || jobs != int(jobs) || jobs > 256)
        throw UsageError("--jobs must be a whole number from 1 to 256");
    // The runs play the song's own recording: beside the chart under the same name unless given.
    if (runs > 0 && !audio) {
        std::filesystem::path beside = std::filesystem::path(path).replace_extension(".mp3");
        if (!std::filesystem::is_regular_file(beside))
            throw UsageError("--runs plays the chart with its audio: pass --audio FILE.mp3 (" +
                             beside.string() + " does not exist)");
        audio = beside.string();
    }
    if (speed <= 0)
        throw UsageError("--speed must be above 0");
    if (poolValue < 1 || poolValue != int(poolValue) || poolValue > 100000)
        throw UsageError("--pool must be a whole number of tiles");
    const int pool = int(poolValue);
    if (limitLength < 0)
        limitLength = speed * HoldGapSeconds + 1;

    const std::vector<uint8_t> midi = ReadMidiBytes(path, encrypted);
    Library::MidiParser parser(midi);
    Course course = layOut(parser.Beats, float(speed));
    const int landings = int(course.location.size());

    JSONNode problems = JSONNode::NewArray();
    if (parser.Beats.empty())
        problems.Add(JSONNode("the chart has no beats: no track holds a note-on"));
    if (parser.TempoBPM == 0 && !parser.Beats.empty())
        problems.Add(
            JSONNode("no tempo event at delta time 0: every note falls at 0 ms, so the song is one beat"));
    if (course.backwardBeats > 0)
        problems.Add(JSONNode(std::to_string(course.backwardBeats) +
                              " beats come earlier than the beat before them (the first: beat " +
                              std::to_string(course.firstBackward) + " at " +
                              JSONNode(course.firstBackwardMs).Value() + " ms after " +
                              JSONNode(course.beforeItMs).Value() +
                              " ms); the course lays such a beat at the latest time before it"));
    if (landings < pool + 2)
        problems.Add(JSONNode(std::to_string(landings) +
                              " landing positions (key 45, plus beat 0); a pool of " + std::to_string(pool) +
                              " tiles needs at least " + std::to_string(pool + 2)));

    // Tile i (from 1) is as long as its gap in world units plus 1 and shows the hold line from
    // limitLength on; the start tile (i = 0) stands behind the start and never does.
    int holdTiles = 0;
    for (size_t i = 1; i < course.objectScaleList.size(); ++i)
        // In single precision, as the tile's bar scale and limitLength are.
        if (static_cast<float>(course.objectScaleList[i] / 100.0) + 1.0f >= static_cast<float>(limitLength))
            ++holdTiles;

    JSONNode out = JSONNode::NewObject();
    out.Add("Playable", JSONNode(problems.Count() == 0));
    out.Add("TempoBPM", JSONNode(parser.TempoBPM));
    out.Add("Beats", JSONNode(int(parser.Beats.size())));
    out.Add("LandingPositions", JSONNode(landings));
    out.Add("CameraMarkers", JSONNode(course.cameraMarkers));
    out.Add("PoolSize", JSONNode(pool));
    out.Add("LandingPositionsNeeded", JSONNode(pool + 2));
    out.Add("Speed", number(speed));
    out.Add("LimitLength", number(limitLength));
    if (course.gapMs.empty()) {
        out.Add("ShortestGapMs", JSONNode::NewNull());
        out.Add("LongestGapMs", JSONNode::NewNull());
    } else {
        auto [shortest, longest] = std::minmax_element(course.gapMs.begin(), course.gapMs.end());
        out.Add("ShortestGapMs", number(*shortest));
        out.Add("LongestGapMs", number(*longest));
        out.Add("ShortestGapLength", number(*shortest * speed / 1000));
        out.Add("LongestGapLength", number(*longest * speed / 1000));
    }
    out.Add("HoldTiles", JSONNode(holdTiles));
    if (measureFit) {
        const JSONNode fit = audioFit(path, *audio, encrypted);
        for (const char* key : {"LandingsMeasured", "OnsetFit", "MedianAttackDistanceMs", "FollowsTheMusic"})
            out.Add(key, fit.Get(key));
        if (!fit.Get("FollowsTheMusic").AsBool()) {
            char text[200];
            std::snprintf(
                text, sizeof text,
                "%.0f %% of the landings sit on an attack of the song (within 35 ms): the chart does "
                "not follow its music",
                fit.Get("OnsetFit").AsFloat() * 100);
            problems.Add(JSONNode(std::string(text)));
            out.Set("Playable", JSONNode(false));
        }
    }
    if (runs > 0) {
        ChartRunsRequest request;
        request.midi = midi;
        request.audioPath = *audio;
        request.name = std::filesystem::path(path).stem().string();
        request.runs = int(runs);
        request.jobs = int(jobs);
        const ChartRunsResult result = PlayChartRuns(request);
        JSONNode failed = JSONNode::NewArray();
        JSONNode failures = JSONNode::NewArray();
        std::string seeds;
        for (const ChartRunFailure& f : result.failures) {
            failed.Add(JSONNode(static_cast<long long>(f.seed)));
            seeds += (seeds.empty() ? "" : ", ") + std::to_string(f.seed);
            JSONNode one = JSONNode::NewObject();
            one.Add("Seed", JSONNode(static_cast<long long>(f.seed)));
            one.Add("Landings", JSONNode(f.landings));
            one.Add("Falls", JSONNode(f.falls));
            one.Add("Why", JSONNode(f.why));
            failures.Add(one);
        }
        out.Add("Runs", JSONNode(int(runs)));
        out.Add("RunsCompleted", JSONNode(result.completed));
        out.Add("FailedSeeds", failed);
        out.Add("RunFailures", failures);
        if (!result.failures.empty())
            problems.Add(JSONNode(std::to_string(result.failures.size()) + " of " +
                                  std::to_string(int(runs)) +
                                  " runs with the built-in player did not complete (seeds " + seeds + ")"));
        out.Set("Playable", JSONNode(problems.Count() == 0));
    }
    out.Add("Problems", problems);
    PrintJson(out);
    return 0;
}

} // namespace tool
