// tambrel-services: a local stand-in for every HTTP peer of the game (its web API, the media host,
// the ads rules server and the house-ad server), for development, tests, and a cluster of instances
// on one PostgreSQL database. Loopback unless --listen names another address.
#include "platform/device/ShippedFiles.h"
#include "tools/services/Migrate.h"
#include "tools/services/Server.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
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

// Why the address cannot be taken, asked of the system with a socket of our own.
std::string listenFailure(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return "no such address";
    int sock = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const int rc = ::bind(sock, found->ai_addr, found->ai_addrlen);
    const int error = errno;
    close(sock);
    freeaddrinfo(found);
    if (rc == 0)
        return "the address was taken meanwhile";
    if (error == EADDRINUSE)
        return "the port is already in use (is another tambrel-services running?)";
    return std::strerror(error);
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
    if (!args.empty() && args[0] == "migrate")
        return services::runMigrate({args.begin() + 1, args.end()});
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
            std::fprintf(stderr, "tambrel-services: cannot listen on %s:%d: %s\n", options->host.c_str(),
                         options->port, listenFailure(options->host, options->port).c_str());
            return 1;
        }
        std::printf("listening on %s:%d\n", options->host.c_str(), port);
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
