// Settings: the configuration files, merged into one JSON object held for the whole process.
#include "platform/json/Settings.h"

#include "platform/json/JSONNodeData.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

struct Store {
    JSONNode values = JSONNode::NewObject();
    std::vector<std::string> loadedFiles;
};

Store& store() {
    static Store instance;
    return instance;
}

// The whole file, or nothing when it cannot be read.
bool readFile(const fs::path& path, std::string& text) {
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return false;
    text = content.str();
    return true;
}

// Objects merge key by key; anything else in the overlay replaces what was there.
void merge(JSONNode target, const JSONNode& overlay) {
    for (const std::string& key : overlay.Keys()) {
        JSONNode incoming = overlay.Get(key);
        JSONNode existing = target.Get(key);
        if (incoming.IsObject() && existing.IsObject())
            merge(existing, incoming);
        else
            target.Set(key, incoming.IsNone() ? JSONNode::NewNull() : incoming.Clone());
    }
}

// Reads one file into the store; true when it was applied.
bool apply(const fs::path& path) {
    std::string text;
    if (!readFile(path, text))
        return false;
    JSONNode parsed = JSONNode::Parse(text);
    if (!parsed.IsObject()) {
        std::cerr << "Settings: " << path.string() << " is not a JSON object\n";
        return false;
    }
    merge(store().values, parsed);
    store().loadedFiles.push_back(path.string());
    return true;
}

// A number, or a text that is one ("3" as often as 3 in hand-written files).
bool holdsNumber(const JSONNode& node) {
    if (node.IsNumber())
        return true;
    double value = 0;
    long long integer = 0;
    bool isInteger = false;
    return node.IsString() && ParseNumberText(node.Value(), value, integer, isInteger);
}

fs::path executableDirectory(const std::string& executablePath) {
    fs::path dir = fs::path(executablePath).parent_path();
    if (!dir.empty())
        return dir;
    // Started through PATH: argv[0] has no folder, so ask the system where the program lives.
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path(".") : self.parent_path();
}

} // namespace

void Settings::Load(const std::string& executablePath, const std::string& overridePath) {
    Reset();
    const fs::path exeDir = executableDirectory(executablePath);
    // Beside an installed game, then up from a build folder (build/bin) to the source tree.
    for (const fs::path& candidate :
         {exeDir / "config" / "tambrel.json", exeDir / ".." / "config" / "tambrel.json",
          exeDir / ".." / ".." / "config" / "tambrel.json"}) {
        std::error_code error;
        if (fs::exists(candidate, error)) {
            apply(candidate.lexically_normal());
            break;
        }
    }
    if (!overridePath.empty()) {
        std::error_code error;
        // Not an error, but an operator who named a file wants to know it was not read.
        if (!fs::exists(overridePath, error))
            std::cerr << "Settings: " << overridePath << " not found\n";
        else
            apply(overridePath);
    }
}

JSONNode Settings::Get(const std::string& key) {
    JSONNode& values = store().values;
    if (values.HasKey(key) || key.find('.') == std::string::npos)
        return values.Get(key);
    JSONNode node = values;
    size_t start = 0;
    while (start <= key.size()) {
        size_t dot = key.find('.', start);
        if (dot == std::string::npos)
            dot = key.size();
        node = node.Get(std::string_view(key).substr(start, dot - start));
        if (node.IsNone())
            return JSONNode();
        start = dot + 1;
    }
    return node;
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) {
    JSONNode node = Get(key);
    if (node.IsNone() || node.IsObject() || node.IsArray())
        return fallback;
    return node.Value();
}

int Settings::GetInt(const std::string& key, int fallback) {
    JSONNode node = Get(key);
    if (!holdsNumber(node))
        return fallback;
    return node.AsInt();
}

double Settings::GetDouble(const std::string& key, double fallback) {
    JSONNode node = Get(key);
    if (!holdsNumber(node))
        return fallback;
    return node.AsDouble();
}

bool Settings::GetBool(const std::string& key, bool fallback) {
    JSONNode node = Get(key);
    return node.IsNone() || node.IsObject() || node.IsArray() ? fallback : node.AsBool();
}

void Settings::Set(const std::string& key, const JSONNode& value) { store().values.Set(key, value); }

void Settings::Reset() {
    store().values = JSONNode::NewObject();
    store().loadedFiles.clear();
}

const std::vector<std::string>& Settings::LoadedFiles() { return store().loadedFiles; }

} // namespace platform
