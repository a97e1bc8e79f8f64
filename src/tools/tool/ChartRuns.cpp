// ChartRuns: one scratch folder holds the chart and its audio behind a file:// media base; every
// run gets its own data folder and report there, and the folder goes when the runs are done.
#include "tools/tool/ChartRuns.h"

#include "platform/device/Resources.h"
#include "platform/json/JSONNode.h"
#include "tools/tool/Commands.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

// POSIX leaves this declaration to the program; it is passed to posix_spawn so each run inherits
// the tool's environment.
extern char** environ;

namespace tool {
namespace {

namespace fs = std::filesystem;
using platform::JSONNode;

// Follows Linux's link to the running executable, so the game is found whatever the working
// directory or the way the tool was called.
fs::path gameBesideTool()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        throw std::runtime_error("cannot find this program's folder to start tambrel from");
    const fs::path game = self.parent_path() / "tambrel";
    if (::access(game.c_str(), X_OK) != 0)
        throw std::runtime_error("the runs play in " + game.string() + ", which cannot be started");
    return game;
}

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write '" + path.string() + "'");
}

// A file that is missing or cannot be opened reads as an empty string, not an error; collect
// relies on this for a run that left no report.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The scratch folder: the chart and audio as media files, a settings file pointing the media base
// at them, and the song record naming them.
struct Scratch {
    fs::path dir;
    fs::path config;
    fs::path record;
    // Also runs when prepare or a later step throws, so a half-filled folder goes too. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void prepare(Scratch& s, const ChartRunsRequest& request)
{
    // The process id keeps tools running at the same time in separate folders; what an earlier
    // process with the same id left behind is cleared first.
    s.dir = fs::temp_directory_path() / ("tambrel-chart-runs-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(s.dir, ec);
    fs::create_directories(s.dir / "media");
    WriteFileBytes((s.dir / "media" / "chart.mid").string(), request.midi);
    // The copy gets a fixed name whatever the source is called, because the record below refers to
    // it by that name.
    fs::copy_file(request.audioPath, s.dir / "media" / "audio.mp3", ec);
    if (ec)
        throw std::runtime_error("cannot read the audio '" + request.audioPath + "'");
    JSONNode config = JSONNode::NewObject();
    config.Add("MediaBaseUrl", JSONNode("file://" + (s.dir / "media").string() + "/"));
    s.config = s.dir / "config.json";
    writeText(s.config, config.ToString());
    JSONNode record = JSONNode::NewObject();
    record.Add("Name", JSONNode(request.name));
    record.Add("Data", JSONNode("chart.mid"));
    record.Add("Background", JSONNode("audio.mp3"));
    s.record = s.dir / "record.json";
    writeText(s.record, record.ToString());
}

// Starts one run and returns its process id without waiting; the caller must reap it. The seed
// names the run's folder, and collect builds the same path again to find the report.
pid_t startRun(const fs::path& game, const Scratch& s, uint32_t seed)
{
    const fs::path run = s.dir / ("run-" + std::to_string(seed));
    fs::create_directories(run);
    std::vector<std::string> args{game.string(),
                                  "--headless",
                                  "--autoplay",
                                  "--seed",
                                  std::to_string(seed),
                                  "--song-record",
                                  s.record.string(),
                                  "--config",
                                  s.config.string(),
                                  "--data-dir",
                                  (run / "data").string(),
                                  "--report",
                                  (run / "report.json").string(),
                                  "--assets",
                                  platform::Resources::AssetsPath()};
    // These pointers lead into the strings of args, so args must stay alive and unchanged until
    // posix_spawn returns.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string log = (run / "log.txt").string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open of stdout above: it copies that descriptor, so both streams land in one
    // log and the tool's own stdout carries only its JSON.
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // posix_spawn returns the error number itself, so the message is made from that and not from
    // errno.
    if (failed)
        throw std::runtime_error("cannot start " + game.string() + ": " + std::strerror(failed));
    return pid;
}

// What one finished run came to, from its report (or its exit status when it wrote none).
void collect(const Scratch& s, uint32_t seed, int status, ChartRunsResult& result)
{
    const JSONNode report =
        JSONNode::Parse(readText(s.dir / ("run-" + std::to_string(seed)) / "report.json"));
    if (report.Get("completed").AsBool()) {
        ++result.completed;
        return;
    }
    ChartRunFailure f;
    f.seed = seed;
    f.landings = report.Get("landings").AsInt();
    f.falls = report.Get("falls").AsInt();
    // The reasons go from least to most known: no report object, then the report's own error, then
    // a plain game over. A run killed by signal 9 shows as 128 + 9 = 137, the way shells give it.
    if (!report.IsObject())
        f.why = "the run wrote no report (exit status " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) + ")";
    else if (!report.Get("error").Value().empty())
        f.why = report.Get("error").Value();
    else
        f.why = "game over after " + std::to_string(f.landings) + " landings";
    result.failures.push_back(f);
}

} // namespace

ChartRunsResult PlayChartRuns(const ChartRunsRequest& request)
{
    const fs::path game = gameBesideTool();
    Scratch scratch;
    prepare(scratch, request);
    ChartRunsResult result;
    std::map<pid_t, uint32_t> running;
    uint32_t next = request.firstSeed;
    const uint32_t end = request.firstSeed + static_cast<uint32_t>(request.runs);
    // Comparing with != lets the seeds wrap past the 32-bit maximum: from 4294967295, two runs
    // give end = 1 and play seeds 4294967295 and 0. Zero runs skip the loop.
    while (next != end || !running.empty()) {
        // Fills the free places before waiting: with 5 runs and 2 jobs, seeds 1 and 2 start, and
        // seed 3 starts once either ends. A job count below 1 counts as 1, since otherwise nothing
        // would start and waitpid would have no child to wait for.
        while (next != end && static_cast<int>(running.size()) < std::max(1, request.jobs)) {
            running[startRun(game, scratch, next)] = next;
            ++next;
        }
        int status = 0;
        const pid_t done = ::waitpid(-1, &status, 0);
        if (done < 0) {
            // A signal only interrupted the wait; the runs are still there, so wait again.
            if (errno == EINTR)
                continue;
            throw std::runtime_error(std::string("waiting for the runs failed: ") + std::strerror(errno));
        }
        // waitpid takes any child of this process, so an id that is not one of the runs is passed
        // over.
        auto it = running.find(done);
        if (it == running.end())
            continue;
        collect(scratch, it->second, status, result);
        running.erase(it);
    }
    // Runs are collected in the order they finish, which varies with several jobs; sorting gives
    // the seed order the header promises.
    std::sort(result.failures.begin(), result.failures.end(),
              [](const ChartRunFailure& a, const ChartRunFailure& b) { return a.seed < b.seed; });
    return result;
}

} // namespace tool
