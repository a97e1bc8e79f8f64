// Settings: the game's configuration values (server addresses, keys, ids, stand-in SDK blocks), read
// from the shipped config/tambrel.json and the files that override it (ShippedFiles finds them). Values
// are secrets as often as not: nothing here ever prints one.
#pragma once

#include "platform/json/JSONNode.h"

#include <string>
#include <vector>

namespace platform {

class Settings {
public:
    // Reads the shipped defaults, then each later file over them (objects merge key by key, other
    // values replace), in place of what an earlier Load or Set held. Every file named must exist and
    // hold a JSON object: the first that does not stops the load, leaves the settings empty and gives
    // a one-line reason that names the file and never a value from it.
    static bool Load(const std::vector<std::string>& files, std::string& error);

    // A top-level key; when there is none of that name, a dotted path into nested objects
    // ("sdk.ads.readyAfterSeconds"). None when absent. The node is the live setting.
    static JSONNode Get(const std::string& key);
    // The fallback when the setting is absent or null (and, for numbers, when its text is no number).
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static int GetInt(const std::string& key, int fallback = 0);
    static double GetDouble(const std::string& key, double fallback = 0);
    static bool GetBool(const std::string& key, bool fallback = false);

    // Sets a top-level key (tests, command-line overrides).
    static void Set(const std::string& key, const JSONNode& value);
    static void Reset();
    // The files read by the last Load, in the order they were applied.
    static const std::vector<std::string>& LoadedFiles();
};

} // namespace platform
