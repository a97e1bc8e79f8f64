// AppRun: starts the built game headless in a fresh, empty data folder, with an optional touch
// script, and reads back its report and log.
#pragma once

#include "platform/json/JSONNode.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

struct AppRun {
    int exitCode = -1;
    platform::JSONNode report;
    std::string log;
};

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a command printed on its standard output.
inline std::string commandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, got);
        pclose(pipe);
    }
    return out;
}

// What `tambrel-tool show-save` prints for a data folder.
inline platform::JSONNode showSave(const std::filesystem::path& data)
{
    return platform::JSONNode::Parse(
        commandOutput(std::string(TAMBREL_BINARY_DIR) + "/bin/tambrel-tool show-save " + data.string()));
}

// `name` keeps parallel runs apart; `args` follow --headless, --data-dir and --report. With
// `script` the run replays it (--script); `shippedMedia` plays songs from assets/ (a file://
// media base) so runs that open a song from the menu need no server. `inspect` sees the data folder
// before it goes; `prepare` fills it before the game starts.
inline AppRun runApp(const std::string& name, const std::string& args, const std::string& script = "",
                     bool shippedMedia = false,
                     const std::function<void(const std::filesystem::path&)>& inspect = {},
                     const std::function<void(const std::filesystem::path&)>& prepare = {})
{
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("tambrel-e2e-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (prepare)
        prepare(dir / "data");
    const fs::path report = dir / "report.json";
    std::string command = std::string(TAMBREL_BINARY_DIR) + "/bin/tambrel --headless --data-dir " +
                          (dir / "data").string() + " " + args + " --report " + report.string();
    if (!script.empty()) {
        std::ofstream(dir / "script.json") << script;
        command += " --script " + (dir / "script.json").string();
    }
    if (shippedMedia) {
        std::ofstream(dir / "config.json")
            << R"({"MediaBaseUrl": "file://)" << TAMBREL_SOURCE_DIR << R"(/assets/"})";
        command += " --config " + (dir / "config.json").string();
    }
    command += " > " + (dir / "log.txt").string() + " 2>&1";
    AppRun run;
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.report = platform::JSONNode::Parse(readFile(report));
    run.log = readFile(dir / "log.txt");
    if (inspect)
        inspect(dir / "data");
    std::error_code ec;
    fs::remove_all(dir, ec);
    return run;
}

} // namespace e2e
