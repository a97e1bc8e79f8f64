// Options: the command line of tambrel-services, with the fixture's config.json filling what the
// command line leaves out.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace services {

struct ServicesOptions {
    std::string host = "127.0.0.1"; // the address listened on; loopback unless --listen names another
    int port = 8765;                // 0 picks a free port
    std::string fixtureDir = "assets/fixture";
    std::string catalogueDir = "assets/Data";
    std::string mediaDir = "assets";
    std::string dbPath = ":memory:"; // an SQLite file, ":memory:", or a postgresql:// address
    int dbConnections = 16;          // the most database connections open at once
    // Peers (a load balancer) whose X-Forwarded-For names the client; from anyone else it is ignored.
    std::vector<std::string> trustedProxies;
    // The address clients reach the services at (a balancer's), without a trailing "/"; the house
    // ads' "${BASE}" becomes it. Empty: this instance's own loopback address.
    std::string publicUrl;
    std::string faultsFile;                 // empty: no faults at start
    std::string apiKey;                     // from --api-key, else the fixture's "api_key"
    std::string rootFolder = "zuzavaravud"; // the app's folder on the API servers
    int pageSize = 20;                      // leaderboard page size
    int cataloguePageSize = 0;              // 0 sends a catalogue in one page
    long long maxJewelRaise = 1000;
    long long maxJewelRaisePerDay = 2000; // what one account's balance may rise in 24 hours
    int sessionDays = 30;                 // a session's lifetime from its sign-in
    int sessionsPerUser = 10;
    int maxConnections = 512;         // served at once; the next get 503
    int headerSeconds = 10;           // a request's headers must be in this long after it starts
    int bodySeconds = 60;             // a body must be in this long after its headers, whatever its size
    int bodyGraceSeconds = 10;        // after which a body must have come at least as fast as
    int minBodyBytesPerSecond = 4096; // this on average (0: only the whole-body deadline)
    int idleWorkerSeconds = 10;       // a connection worker idle this long ends
    int accountsPerDevice = 5;
    int accountsPerNetworkHour = 10;
    // Facebook sign-in: a Graph address checks the tokens; without one the game's stand-in SDK's
    // tokens are checked with the development key (a development peer only).
    std::string facebookGraphUrl;
    std::string facebookAppId = "tambrel-local";
    std::string facebookAppToken; // from the fixture's "facebook_app_token" only, never a flag
    std::string facebookDevTokenKey =
        "tambrel-local-facebook"; // new accounts from one network (IPv4 /24, IPv6 /64) an hour
    int pbkdf2Iterations = 100000;
    // Password hashes worked out at once; 0: one a core this instance may run on.
    int hashThreads = 0;
    std::string accessLog; // one line a request: empty for none, "-" for stderr, else a file
};

extern const char* const kServicesUsage;

// Parses argv (without argv[0]) and fills unset values from DIR/config.json of the fixture.
// On a bad flag, or with no API key anywhere, returns none and sets error.
std::optional<ServicesOptions> parseServicesOptions(const std::vector<std::string>& args, std::string& error);

} // namespace services
