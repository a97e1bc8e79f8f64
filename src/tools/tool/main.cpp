// tambrel-tool: the operator's command line. Each command lives in its own file (Commands.h);
// this file holds the table, the global options and the error handling.
#include "platform/core/Log.h"
#include "platform/device/ShippedFiles.h"
#include "tools/tool/Commands.h"

#include <cstring>
#include <exception>
#include <iostream>

namespace {

struct Command {
    const char *name;
    const char *usage;
    const char *summary;
    int (*run)(tool::Options &);
};

const Command commands[] = {
    {"midi-dump", "FILE", "the tracks and events of a MIDI file", tool::MidiDump},
    {"chart", "FILE [--encrypted]", "the note chart built from a MIDI file", tool::Chart},
    {"check-chart", "FILE [--encrypted] [--speed S] [--pool N] [--limit L]", "whether a chart makes a course",
     tool::CheckChart},
    {"encrypt", "--in FILE --out FILE [--key TEXT]", "encipher a file as the game stores it", tool::Encrypt},
    {"decrypt", "--in FILE --out FILE [--key TEXT]", "decipher a file the game stored", tool::Decrypt},
    {"md5", "TEXT", "the MD5 name of a text (32 hex digits)", tool::Md5},
    {"fetch-song", "RECORD.json [--data-dir DIR] [--timeout S]",
     "download a song's MIDI and MP3 into the cache", tool::FetchSong},
    {"api",
     "ACTION [KEY=VALUE ...] [--post KEY=VALUE ...] [--server sv1|sv2] [--timeout S] [--change-host S]"
     " [--data-dir DIR]",
     "one request to the game's web API through the configured servers; the result as JSON", tool::Api},
    {"show-save", "[DIR]", "the deciphered save files of a data folder, by role", tool::ShowSave},
};

void printUsage(std::ostream &out) {
    out << "usage: tambrel-tool [--assets DIR] [--config FILE] COMMAND ARGS...\n"
           "       tambrel-tool --version\ncommands:\n";
    for (const Command &c : commands)
        out << "  " << c.name << ' ' << c.usage << "\n      " << c.summary << '\n';
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "tambrel-tool " << TAMBREL_VERSION << '\n';
        return 0;
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        printUsage(args.empty() ? std::cerr : std::cout);
        return args.empty() ? 1 : 0;
    }

    try {
        tool::Options global(args);
        std::optional<std::string> assets = global.Value("--assets");
        std::optional<std::string> config = global.Value("--config");
        // The shipped settings, the operator's file, then the override file when one is given.
        if (std::string error;
            !platform::ShippedFiles::Setup(assets.value_or(""), config.value_or(""), error)) {
            std::cerr << "tambrel-tool: " << error << '\n';
            return 2;
        }
        std::string name = global.Positional("COMMAND");
        const Command *command = nullptr;
        for (const Command &c : commands)
            if (name == c.name)
                command = &c;
        if (!command) {
            std::cerr << "tambrel-tool: unknown command '" << name << "'\n";
            printUsage(std::cerr);
            return 1;
        }
        try {
            return command->run(global);
        } catch (const tool::UsageError &e) {
            std::cerr << "tambrel-tool " << command->name << ": " << e.what() << "\nusage: tambrel-tool "
                      << command->name << ' ' << command->usage << '\n';
            return 1;
        }
    } catch (const std::exception &e) {
        std::cerr << "tambrel-tool: " << e.what() << '\n';
        return 1;
    }
}
