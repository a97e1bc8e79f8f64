// ToolMain: the command table runner of tambrel-tool and tambrel-tool-app: --version, --help, the
// global --assets and --config, the dispatch and the error handling. A command without a function of its own
// runs in tambrel-tool-app, which the runner starts in its place with the same arguments.
#pragma once

#include "tools/tool/Options.h"

#include <span>

namespace tool {

struct Command {
    const char* name;
    const char* usage;
    const char* summary;
    int (*run)(Options&); // nullptr: the command lives in tambrel-tool-app
};

int RunTool(int argc, char** argv, std::span<const Command> commands);

} // namespace tool
