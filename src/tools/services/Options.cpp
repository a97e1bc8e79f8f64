// Options: flag parsing and the fixture's defaults.
#include "tools/services/Options.h"

#include "tools/services/Fixture.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <set>

namespace services {

// Turns the command line into a ServicesOptions, or into an error text and no options.
// parseServicesOptions first collects the flags into a map, then fills the options in layers: the
// struct's own defaults, the fixture's config.json, and last the flags, so a flag overrides the
// config. The fixture folder has to be taken from the flags before the config can be read. Number
// flags go through a table of ranges and setters, and the checks on the API key and the root
// folder come last, once each layer has had its say.
const char* const kServicesUsage =
    "usage: tambrel-services [--listen HOST:PORT] [--port N] [--assets DIR] [--fixture DIR]\n"
    "                        [--catalogue DIR] [--media DIR] [--db FILE|postgresql://...]\n"
    "                        [--db-connections N] [--trusted-proxy ADDR,...] [--public-url URL]\n"
    "                        [--api-key KEY]\n"
    "                        [--faults FILE] [--root-folder NAME]\n"
    "                        [--page-size N] [--catalogue-page-size N] [--max-jewel-raise N]\n"
    "                        [--accounts-per-device N] [--pbkdf2-iterations N]\n"
    "                        [--max-jewel-raise-per-day N] [--session-days N] [--sessions-per-user N]\n"
    "                        [--max-connections N] [--header-seconds N] [--idle-worker-seconds N]\n"
    "                        [--body-seconds N] [--body-grace-seconds N] [--min-body-bytes-per-second N]\n"
    "                        [--accounts-per-network-hour N] [--facebook-graph URL] [--facebook-app-id ID]\n"
    "                        [--hash-threads N] [--access-log FILE|-]\n"
    "Serves the game's web API under /<server>/<root-folder>/index.php, media under /api/,\n"
    "the ads rules under /adsmanager/ and house ads under /zelvaneads/, on 127.0.0.1 unless\n"
    "--listen names another address. --db takes an SQLite file (the default keeps everything in\n"
    "memory) or a PostgreSQL address, which any number of instances may share. --hash-threads\n"
    "sizes the password-hash pool (default: the cores this instance may run on; share the cores\n"
    "out when several instances run on one machine). --access-log writes one line a request to a\n"
    "file or to stderr (\"-\"); it is off by default.\n"
    "       tambrel-services migrate --from FILE.sqlite --to postgresql://...\n"
    "copies an SQLite file into PostgreSQL and compares the two.\n";

namespace {

// Accepts text only if all of it is a number within min and max, and leaves out untouched
// otherwise. stoll stops at the first character it cannot use, so "12x" gives 12 with used at 2 of
// 3 characters and is refused. Empty text and numbers too large for long long make stoll throw,
// which ends in the same false.
bool toInt(const std::string& text, long long min, long long max, long long& out)
{
    try {
        size_t used = 0;
        long long value = std::stoll(text, &used);
        if (used != text.size() || value < min || value > max)
            return false;
        out = value;
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// error is set only when nothing is returned. With page_size 50 in the config, "--page-size 20"
// gives 20, leaving the flag out gives 50, and with neither the struct's default stands.
std::optional<ServicesOptions> parseServicesOptions(const std::vector<std::string>& args, std::string& error)
{
    ServicesOptions options;
    // Holds one value a flag, so when a flag is repeated the last one counts.
    std::map<std::string, std::string> given;
    // A new flag must be listed here as well as read below: one missing from this set is refused
    // as unknown before its reader is reached.
    static const std::set<std::string> known = {"--port",
                                                "--fixture",
                                                "--catalogue",
                                                "--media",
                                                "--db",
                                                "--db-connections",
                                                "--listen",
                                                "--trusted-proxy",
                                                "--public-url",
                                                "--api-key",
                                                "--faults",
                                                "--root-folder",
                                                "--page-size",
                                                "--catalogue-page-size",
                                                "--max-jewel-raise",
                                                "--accounts-per-device",
                                                "--pbkdf2-iterations",
                                                "--max-jewel-raise-per-day",
                                                "--session-days",
                                                "--sessions-per-user",
                                                "--max-connections",
                                                "--header-seconds",
                                                "--body-seconds",
                                                "--body-grace-seconds",
                                                "--min-body-bytes-per-second",
                                                "--idle-worker-seconds",
                                                "--accounts-per-network-hour",
                                                "--facebook-graph",
                                                "--facebook-app-id",
                                                "--hash-threads",
                                                "--access-log"};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Help travels the same way as an error, with the usage as its text and no options
        // returned. It counts only where a flag is expected; right after another flag it is taken
        // as that flag's value.
        if (flag == "--help" || flag == "-h") {
            error = kServicesUsage;
            return std::nullopt;
        }
        if (!known.count(flag)) {
            error = "unknown flag " + flag + "\n" + kServicesUsage;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = flag + " needs a value";
            return std::nullopt;
        }
        // The next argument is taken as the value whatever it looks like, and the extra increment
        // keeps the loop from reading it as a flag.
        given[flag] = args[++i];
    }

    // Leaves out as it was when the flag is absent, which is what lets the earlier layers show
    // through. A flag given with an empty value does overwrite.
    auto text = [&](const char* flag, std::string& out) {
        if (auto it = given.find(flag); it != given.end())
            out = it->second;
    };
    // The fixture folder is needed to find config.json just below. The other options read here
    // have no key in the config, so their place before it makes no difference.
    text("--fixture", options.fixtureDir);
    text("--catalogue", options.catalogueDir);
    text("--media", options.mediaDir);
    text("--db", options.dbPath);
    text("--faults", options.faultsFile);
    text("--public-url", options.publicUrl);
    text("--access-log", options.accessLog);
    // Removes every trailing slash, not just one; a value made of slashes alone ends up empty.
    while (!options.publicUrl.empty() && options.publicUrl.back() == '/')
        options.publicUrl.pop_back();

    // The fixture's config.json gives the defaults of the remaining values.
    Json config = Fixture(options.fixtureDir).config();
    // The target's type picks the type read from the JSON, so int and long long options share this
    // helper. A key that is absent or not an integer, such as "50" in quotes, leaves the default
    // standing. contains comes first because operator[] on a non-const object would add the
    // missing key as null.
    auto configInt = [&](const char* key, auto& out) {
        if (config.contains(key) && config[key].is_number_integer())
            out = config[key].get<std::decay_t<decltype(out)>>();
    };
    if (config.contains("api_key") && config["api_key"].is_string())
        options.apiKey = config["api_key"].get<std::string>();
    if (config.contains("root_folder") && config["root_folder"].is_string())
        options.rootFolder = config["root_folder"].get<std::string>();
    // The pairs hold pointers into options, so writing through out sets the option itself. The app
    // token and the dev token key have no flag and can come only from the config.
    for (const auto& [key, out] : {std::pair{"facebook_graph_url", &options.facebookGraphUrl},
                                   std::pair{"facebook_app_id", &options.facebookAppId},
                                   std::pair{"facebook_app_token", &options.facebookAppToken},
                                   std::pair{"facebook_dev_token_key", &options.facebookDevTokenKey}})
        if (config.contains(key) && config[key].is_string())
            *out = config[key].get<std::string>();
    configInt("page_size", options.pageSize);
    configInt("catalogue_page_size", options.cataloguePageSize);
    configInt("max_jewel_raise", options.maxJewelRaise);
    configInt("accounts_per_device", options.accountsPerDevice);
    configInt("accounts_per_network_hour", options.accountsPerNetworkHour);
    configInt("max_jewel_raise_per_day", options.maxJewelRaisePerDay);
    configInt("session_days", options.sessionDays);
    configInt("sessions_per_user", options.sessionsPerUser);

    // These four may also have been set from the config, so they are read after it for the flag to
    // win.
    text("--api-key", options.apiKey);
    text("--root-folder", options.rootFolder);
    text("--facebook-graph", options.facebookGraphUrl);
    text("--facebook-app-id", options.facebookAppId);
    // One number flag: its name, the lowest and highest value allowed, both included, and where
    // the value goes.
    struct IntFlag {
        const char* flag;
        long long min, max;
        std::function<void(long long)> set;
    };
    // The setters hold options by reference and run only within this function. The casts to int
    // lose nothing because toInt has already held the value to the row's range, and no upper limit
    // here is above 1000000000; a new row that casts must keep its limit within int as well.
    const IntFlag ints[] = {
        {"--port", 0, 65535, [&](long long v) { options.port = static_cast<int>(v); }},
        {"--db-connections", 1, 1000, [&](long long v) { options.dbConnections = static_cast<int>(v); }},
        {"--page-size", 1, 1000, [&](long long v) { options.pageSize = static_cast<int>(v); }},
        {"--catalogue-page-size", 0, 100000,
         [&](long long v) { options.cataloguePageSize = static_cast<int>(v); }},
        {"--max-jewel-raise", 0, 1000000000, [&](long long v) { options.maxJewelRaise = v; }},
        {"--accounts-per-device", 1, 1000000,
         [&](long long v) { options.accountsPerDevice = static_cast<int>(v); }},
        {"--pbkdf2-iterations", 1000, 10000000,
         [&](long long v) { options.pbkdf2Iterations = static_cast<int>(v); }},
        {"--max-jewel-raise-per-day", 0, 1000000000, [&](long long v) { options.maxJewelRaisePerDay = v; }},
        {"--session-days", 1, 3650, [&](long long v) { options.sessionDays = static_cast<int>(v); }},
        {"--sessions-per-user", 1, 1000, [&](long long v) { options.sessionsPerUser = static_cast<int>(v); }},
        {"--accounts-per-network-hour", 1, 1000000,
         [&](long long v) { options.accountsPerNetworkHour = static_cast<int>(v); }},
        {"--max-connections", 1, 100000, [&](long long v) { options.maxConnections = static_cast<int>(v); }},
        {"--header-seconds", 1, 3600, [&](long long v) { options.headerSeconds = static_cast<int>(v); }},
        {"--hash-threads", 0, 1024, [&](long long v) { options.hashThreads = static_cast<int>(v); }},
        {"--body-seconds", 1, 3600, [&](long long v) { options.bodySeconds = static_cast<int>(v); }},
        {"--body-grace-seconds", 1, 3600,
         [&](long long v) { options.bodyGraceSeconds = static_cast<int>(v); }},
        {"--min-body-bytes-per-second", 0, 1000000000,
         [&](long long v) { options.minBodyBytesPerSecond = static_cast<int>(v); }},
        {"--idle-worker-seconds", 1, 3600,
         [&](long long v) { options.idleWorkerSeconds = static_cast<int>(v); }},
    };
    // A flag that was not given is skipped, so the config's value or the default stays. The first
    // value out of range ends the parse: "--session-days 0" is refused with a message naming 1 to
    // 3650.
    for (const IntFlag& flag : ints) {
        auto it = given.find(flag.flag);
        if (it == given.end())
            continue;
        long long value = 0;
        if (!toInt(it->second, flag.min, flag.max, value)) {
            error = std::string(flag.flag) + " takes a whole number from " + std::to_string(flag.min) +
                    " to " + std::to_string(flag.max);
            return std::nullopt;
        }
        flag.set(value);
    }

    if (auto it = given.find("--trusted-proxy"); it != given.end()) {
        std::string list = it->second;
        // Splits at commas and drops empty pieces. For "a,,b" the commas are found at 1 and 2, the
        // piece between them is empty and skipped, and the last search finds none, so min puts the
        // end at 4 and "b" is taken. Moving at to 5, past the size, ends the loop.
        for (size_t at = 0; at <= list.size();) {
            const size_t comma = std::min(list.find(',', at), list.size());
            if (comma > at)
                options.trustedProxies.push_back(list.substr(at, comma - at));
            at = comma + 1;
        }
    }
    // Runs after the number table, so when both are given the port in --listen replaces the one
    // from --port.
    if (auto it = given.find("--listen"); it != given.end()) {
        // HOST:PORT, the host in brackets when it is an IPv6 address.
        const std::string& listen = it->second;
        // The last colon is the one before the port, since a bracketed IPv6 host has colons of its
        // own. "[h]:80" splits at 3 into "[h]" and "80", and the brackets are then taken off.
        const size_t colon = listen.rfind(':');
        long long port = 0;
        std::string host = colon == std::string::npos ? std::string() : listen.substr(0, colon);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        // Text without a colon leaves the host empty, as does ":80", and both are refused here.
        // The host is tested first, so the port is cut out only when there was a colon to cut at.
        if (host.empty() || !toInt(listen.substr(colon + 1), 0, 65535, port)) {
            error = "--listen takes HOST:PORT, e.g. 0.0.0.0:8765";
            return std::nullopt;
        }
        options.host = host;
        options.port = static_cast<int>(port);
    }
    // Checked after both sources have been read, so either one is enough; an empty --api-key
    // overrides the config's key and fails here.
    if (options.apiKey.empty()) {
        error = "no API key: pass --api-key or put \"api_key\" in " + options.fixtureDir + "/config.json";
        return std::nullopt;
    }
    // The folder stands as one part of the URL path, where a slash would make two segments and "?"
    // or "#" would end the path: "game" passes, "a/b" does not.
    if (options.rootFolder.empty() || options.rootFolder.find_first_of("/?#") != std::string::npos) {
        error = "--root-folder must be one path segment";
        return std::nullopt;
    }
    return options;
}

} // namespace services
