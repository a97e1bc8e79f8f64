// Fixture: the folder of editable demo files the services answer from: config.json (API key and
// limits), data_state.json (the server-side switches), ads_rules.json, house_ads.json with its
// media in house_ads/, and players.json (demo leaderboard players).
#pragma once

#include "tools/services/Json.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace services {

class Fixture {
public:
    explicit Fixture(std::string dir) : dir_(std::move(dir)) {}

    const std::string& dir() const { return dir_; }
    std::string houseMediaDir() const { return dir_ + "/house_ads"; }

    // DIR/name parsed; none when missing or not JSON.
    std::optional<Json> readJson(const std::string& name) const;

    Json config() const;
    // Read on every request, so an edit of data_state.json counts at once; an override set through
    // the admin endpoint wins until it is cleared.
    Json dataState() const;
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
        std::shared_ptr<const Json> value; // null: the file is not JSON
    };
    std::string dir_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, Parsed> parsed_;
    std::shared_ptr<const Json> dataStateOverride_;
};

} // namespace services
