// tambrel-services: a local stand-in for every HTTP peer of the game (its web API, the media host,
// the ads rules server and the house-ad server), for development and tests. Loopback only.
#include "platform/device/ShippedFiles.h"
#include "tools/services/Server.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

services::ServicesServer* gServer = nullptr;

// Unless flags name them, the fixture, catalogues and media come from the game's own assets folder:
// --assets DIR, else the one the game finds (TAMBREL_DATA_DIR, this build's checkout, an installed
// ../share/tambrel). Flags that follow replace these, as later flags always do.
bool addAssetDefaults(std::vector<std::string>& args, std::string& error)
{
    std::string assets;
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i] == "--assets") {
            if (i + 1 >= args.size()) {
                error = "--assets needs a value";
                return false;
            }
            assets = args[i + 1];
            args.erase(args.begin() + i, args.begin() + i + 2);
            break;
        }
    if (assets.empty())
        assets = platform::ShippedFiles::FindAssets();
    if (!assets.empty())
        args.insert(args.begin(),
                    {"--fixture", assets + "/fixture", "--catalogue", assets + "/Data", "--media", assets});
    return true;
}

void onSignal(int)
{
    if (gServer)
        gServer->stop();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    if (!addAssetDefaults(args, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::optional<services::ServicesOptions> options = services::parseServicesOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    try {
        services::ServicesServer server(*options);
        int port = server.bind();
        if (port < 0) {
            std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", options->port);
            return 1;
        }
        std::printf("listening on 127.0.0.1:%d\n", port);
        std::fflush(stdout);

        gServer = &server;
        std::signal(SIGPIPE, SIG_IGN);
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        server.run();
        gServer = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tambrel-services: %s\n", e.what());
        return 1;
    }
    return 0;
}
