// Fixture: the folder of editable demo files the services answer from: config.json (API key and
// limits), data_state.json (the server-side switches), ads_rules.json, house_ads.json with its
// media in house_ads/, and players.json (demo leaderboard players).
#pragma once

#include "tools/services/Json.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace services {

class Fixture {
public:
    explicit Fixture(std::string dir);
    ~Fixture();

    const std::string& dir() const { return dir_; }
    std::string houseMediaDir() const { return dir_ + "/house_ads"; }

    // DIR/name parsed; none when missing or not JSON.
    std::optional<Json> readJson(const std::string& name) const;

    Json config() const;
    // An edit of data_state.json counts as soon as the folder's watch has seen it (at once, for a
    // person); an override set through the admin endpoint wins until it is cleared.
    Json dataState() const;
    // The same as JSON text, kept from one request to the next until the file or the override
    // changes.
    std::shared_ptr<const std::string> dataStateText() const;
    void overrideDataState(std::optional<Json> state);

    Json adsRules() const;
    // The house-ad inventory with every "${BASE}" in its texts replaced by baseUrl (the services'
    // own address), so media links follow whatever port the services got.
    Json houseAds(const std::string& baseUrl) const;
    Json players() const;

private:
    struct Stamp {
        long long seconds = 0, nanoseconds = 0, size = 0; // the file's change time and size
        bool operator==(const Stamp&) const = default;
    };
    struct Parsed {
        Stamp stamp;
        std::uint64_t change = 0;          // the watch's count of changes when the file was read
        std::shared_ptr<const Json> value; // null: the file is not JSON
    };
    class Watch;
    std::string dir_;
    std::unique_ptr<Watch> watch_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, Parsed> parsed_;
    std::shared_ptr<const Json> dataStateOverride_;
    mutable std::shared_ptr<const std::string> dataStateText_;
    mutable std::shared_ptr<const Json> dataStateTextOf_; // the value dataStateText_ was written from
    // Counts the override's changes, so each request thread may keep the text it last had.
    std::atomic<std::uint64_t> overrides_{0};
    const std::uint64_t id_; // tells fixtures apart in those threads' keeping, whatever their address

    // DIR/name parsed, shared with the cache; null when missing or not JSON.
    std::shared_ptr<const Json> readParsed(const std::string& name) const;
    std::shared_ptr<const Json> dataStateValue() const;
};

} // namespace services
