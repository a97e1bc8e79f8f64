// Fixture: reading the demo files.
#include "tools/services/Fixture.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace services {

namespace {

void replaceBase(Json& value, const std::string& baseUrl)
{
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        static const std::string marker = "${BASE}";
        for (size_t at = text.find(marker); at != std::string::npos;
             at = text.find(marker, at + baseUrl.size()))
            text.replace(at, marker.size(), baseUrl);
        value = text;
    } else if (value.is_structured()) {
        for (auto& item : value)
            replaceBase(item, baseUrl);
    }
}

} // namespace

std::optional<Json> Fixture::readJson(const std::string& name) const
{
    // A file is parsed again only when its time or size has changed, so an edit still counts at
    // once while a busy server does not read and parse it for every request.
    const std::string path = dir_ + "/" + name;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    const Stamp stamp{info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_size};
    std::shared_ptr<const Json> cached;
    bool fresh = false;
    {
        std::lock_guard lock(mutex_);
        if (auto found = parsed_.find(name); found != parsed_.end() && found->second.stamp == stamp) {
            cached = found->second.value;
            fresh = true;
        }
    }
    if (fresh)
        return cached ? std::optional<Json>(*cached) : std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<Json> value = parseJson(text.str());
    std::lock_guard lock(mutex_);
    parsed_[name] = {stamp, value ? std::make_shared<const Json>(*value) : nullptr};
    return value;
}

Json Fixture::config() const
{
    std::optional<Json> config = readJson("config.json");
    return config && config->is_object() ? *config : Json::object();
}

Json Fixture::dataState() const
{
    {
        std::lock_guard lock(mutex_);
        if (dataStateOverride_)
            return *dataStateOverride_;
    }
    std::optional<Json> state = readJson("data_state.json");
    return state && state->is_object() ? *state : Json::object();
}

void Fixture::overrideDataState(std::optional<Json> state)
{
    std::lock_guard lock(mutex_);
    dataStateOverride_ = state ? std::make_shared<const Json>(std::move(*state)) : nullptr;
}

Json Fixture::adsRules() const
{
    std::optional<Json> rules = readJson("ads_rules.json");
    return rules && rules->is_object() ? *rules : Json::object();
}

Json Fixture::houseAds(const std::string& baseUrl) const
{
    std::optional<Json> inventory = readJson("house_ads.json");
    if (!inventory || !inventory->is_object())
        return Json::object();
    replaceBase(*inventory, baseUrl);
    return *inventory;
}

Json Fixture::players() const
{
    std::optional<Json> players = readJson("players.json");
    return players && players->is_array() ? *players : Json::array();
}

} // namespace services
