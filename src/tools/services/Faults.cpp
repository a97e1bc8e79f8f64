// Faults: parsing and matching of the fault switches.
#include "tools/services/Faults.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace services {

namespace {

// Turns JSON descriptions into an ordered list of faults and looks up the one that applies to a
// request. loadFile parses a file and passes it to set, which converts items through parseFault
// and swaps the finished list in. find and toJson read that same list. The mutex guards the list
// alone, so parsing and file reading happen without holding it.
constexpr int kMaxDelayMs = 10 * 60 * 1000;

std::optional<std::string> parseFault(const Json& item, Fault& fault)
{
    if (!item.is_object())
        return "a fault must be an object";
    // Key and type are tested together, so a misspelled key and a wrong type such as "hang": 1
    // both reach the last branch and are refused rather than ignored.
    for (const auto& [key, value] : item.items()) {
        if (key == "action" && value.is_string()) {
            fault.action = value.get<std::string>();
        } else if (key == "server" && value.is_string()) {
            fault.server = value.get<std::string>();
        } else if (key == "delay_ms" && value.is_number_integer()) {
            fault.delayMs = value.get<int>();
            // The message spells out kMaxDelayMs (10 * 60 * 1000 = 600000), so the two must change
            // together.
            if (fault.delayMs < 0 || fault.delayMs > kMaxDelayMs)
                return "delay_ms must lie between 0 and 600000";
        } else if (key == "hang" && value.is_boolean()) {
            fault.hang = value.get<bool>();
        } else if (key == "status" && value.is_number_integer()) {
            fault.status = value.get<int>();
            if (fault.status < 100 || fault.status > 599)
                return "status must be an HTTP status code";
        } else if (key == "body" && value.is_string()) {
            fault.body = value.get<std::string>();
        } else {
            return "unknown or mistyped fault key \"" + key + "\"";
        }
    }
    if (fault.action.empty())
        return "a fault needs an \"action\"";
    return std::nullopt;
}

} // namespace

std::optional<std::string> Faults::set(const Json& description)
{
    // Faults collect in a local list; an error in the third item returns before faults_ is
    // touched, leaving the previous switches in force. An empty array or object succeeds and
    // removes them all.
    std::vector<Fault> parsed;
    const Json* list = &description;
    // A "faults" key always means the wrapper form, so in the form keyed by action that word
    // cannot serve as an action.
    if (description.is_object() && description.contains("faults"))
        list = &description["faults"];

    if (list->is_array()) {
        for (const Json& item : *list) {
            Fault fault;
            if (auto error = parseFault(item, fault))
                return error;
            parsed.push_back(std::move(fault));
        }
    } else if (list->is_object()) {
        for (const auto& [action, item] : list->items()) {
            Json withAction = item;
            if (!withAction.is_object())
                return "the fault of \"" + action + "\" must be an object";
            // The outer key wins over an "action" inside the item: {"media": {"status": 503}}
            // becomes action "media" with status 503. Working on a copy leaves the caller's JSON
            // unchanged.
            withAction["action"] = action;
            Fault fault;
            if (auto error = parseFault(withAction, fault))
                return error;
            parsed.push_back(std::move(fault));
        }
    } else {
        return "faults must be an array or an object";
    }

    std::lock_guard lock(mutex_);
    faults_ = std::move(parsed);
    return std::nullopt;
}

std::optional<std::string> Faults::loadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot read " + path;
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<Json> parsed = parseJson(text.str());
    if (!parsed)
        return path + " is not JSON";
    if (auto error = set(*parsed))
        return path + ": " + *error;
    return std::nullopt;
}

void Faults::clear()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::optional<Fault> Faults::find(const std::string& action, const std::string& server) const
{
    std::lock_guard lock(mutex_);
    // Order decides, not precision: a "*" fault without a server, listed first, hides a later one
    // for "media". The match is returned as a copy, so it stays valid when set or clear replaces
    // the list.
    for (const Fault& fault : faults_)
        if ((fault.action == action || fault.action == "*") &&
            (fault.server.empty() || fault.server == server))
            return fault;
    return std::nullopt;
}

Json Faults::toJson() const
{
    std::lock_guard lock(mutex_);
    Json list = Json::array();
    for (const Fault& fault : faults_) {
        Json item = Json::object();
        item["action"] = fault.action;
        if (!fault.server.empty())
            item["server"] = fault.server;
        if (fault.delayMs)
            item["delay_ms"] = fault.delayMs;
        if (fault.hang)
            item["hang"] = true;
        // Zero means unset and must be left out, because parseFault refuses a status below 100 and
        // set could not take this output back.
        if (fault.status)
            item["status"] = fault.status;
        // Presence is tested, not content, so an empty body is still listed as a deliberate
        // answer.
        if (fault.body)
            item["body"] = *fault.body;
        list.push_back(std::move(item));
    }
    return list;
}

} // namespace services
