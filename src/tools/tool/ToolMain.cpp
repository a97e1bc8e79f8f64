// ToolMain: the shared main of the two tool binaries; the hand-over to tambrel-tool-app replaces
// this process (exec), so the command's output and exit status are its own.
#include "tools/tool/ToolMain.h"

#include "platform/device/ShippedFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>

namespace tool {
namespace {

void printUsage(std::ostream& out, std::span<const Command> commands)
{
    out << "usage: tambrel-tool [--assets DIR] [--config FILE] COMMAND ARGS...\n"
           "       tambrel-tool --version\ncommands:\n";
    for (const Command& c : commands)
        out << "  " << c.name << ' ' << c.usage << "\n      " << c.summary << '\n';
}

// Runs tambrel-tool-app from the folder this executable is in; returns only when it cannot.
int runInAppTool(const Command& command, char** argv)
{
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        self = argv[0];
    const std::string app = (self.parent_path() / "tambrel-tool-app").string();
    execv(app.c_str(), argv);
    std::cerr << "tambrel-tool " << command.name << ": this command runs in " << app
              << ", which cannot be started (" << std::strerror(errno) << ")\n";
    return 1;
}

} // namespace

int RunTool(int argc, char** argv, std::span<const Command> commands)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "tambrel-tool " << TAMBREL_VERSION << '\n';
        return 0;
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        printUsage(args.empty() ? std::cerr : std::cout, commands);
        return args.empty() ? 1 : 0;
    }

    try {
        Options global(args);
        std::optional<std::string> assets = global.Value("--assets");
        std::optional<std::string> config = global.Value("--config");
        // The shipped settings, the operator's file, then the override file when one is given.
        if (std::string error;
            !platform::ShippedFiles::Setup(assets.value_or(""), config.value_or(""), error)) {
            std::cerr << "tambrel-tool: " << error << '\n';
            return 2;
        }
        std::string name = global.Positional("COMMAND");
        const Command* command = nullptr;
        for (const Command& c : commands)
            if (name == c.name)
                command = &c;
        if (!command) {
            std::cerr << "tambrel-tool: unknown command '" << name << "'\n";
            printUsage(std::cerr, commands);
            return 1;
        }
        if (!command->run)
            return runInAppTool(*command, argv);
        try {
            return command->run(global);
        } catch (const UsageError& e) {
            std::cerr << "tambrel-tool " << command->name << ": " << e.what() << "\nusage: tambrel-tool "
                      << command->name << ' ' << command->usage << '\n';
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "tambrel-tool: " << e.what() << '\n';
        return 1;
    }
}

} // namespace tool
