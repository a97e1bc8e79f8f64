// Settings: the configuration files, merged into one JSON object held for the whole process.
#include "platform/json/Settings.h"

#include "platform/file/WholeFile.h"
#include "platform/json/JSONNodeData.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

// All Settings methods work on this one object; loadedFiles gains a name only after that file has
// been merged into values.
struct Store {
    JSONNode values = JSONNode::NewObject();
    std::vector<std::string> loadedFiles;
};

// Built on first use, so code that runs during static initialisation can already ask for a
// setting.
Store& store() {
    static Store instance;
    return instance;
}

// A settings file is a few kilobytes of addresses and switches.
constexpr std::size_t MaxSettingsBytes = 4 * 1024 * 1024;

// The whole file, or a reason why it cannot be had; a pipe or a device given as --config is refused
// at once rather than waited on.
bool readFile(const fs::path& path, std::string& text, std::string& error) {
    const FileRead read = ReadWholeFile(path.string(), MaxSettingsBytes, text);
    if (read.status == FileReadStatus::Missing) {
        error = path.string() + ": no such file";
        return false;
    }
    if (!read.ok()) {
        error = path.string() + ": cannot be read";
        return false;
    }
    return true;
}

// Objects merge key by key; anything else in the overlay replaces what was there.
void merge(JSONNode target, const JSONNode& overlay) {
    for (const std::string& key : overlay.Keys()) {
        JSONNode incoming = overlay.Get(key);
        JSONNode existing = target.Get(key);
        // Overlaying {"a":{"x":1,"y":2}} with {"a":{"y":3}} keeps x at 1 and sets y to 3, while a
        // list [3] over [1,2] leaves just [3].
        if (incoming.IsObject() && existing.IsObject())
            merge(existing, incoming);
        else
            target.Set(key, incoming.IsNone() ? JSONNode::NewNull() : incoming.Clone());
    }
}

// Reads one file into the store; false, with the reason, when it cannot be applied.
bool applyFile(const fs::path& path, std::string& error) {
    std::string text;
    if (!readFile(path, text, error))
        return false;
    JSONNode parsed = JSONNode::Parse(text);
    // Checked before the merge, so a refused file has changed nothing in the store.
    if (!parsed.IsObject()) {
        error = path.string() + ": not a JSON object";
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
    // Only the verdict counts here; the caller converts the node itself.
    return node.IsString() && ParseNumberText(node.Value(), value, integer, isInteger);
}

} // namespace

bool Settings::Load(const std::vector<std::string>& files, std::string& error) {
    Reset();
    for (const std::string& file : files)
        if (!applyFile(file, error)) {
            Reset();
            return false;
        }
    return true;
}

JSONNode Settings::Get(const std::string& key) {
    JSONNode& values = store().values;
    // A top-level key that itself contains dots wins over the path of the same spelling.
    if (values.HasKey(key) || key.find('.') == std::string::npos)
        return values.Get(key);
    JSONNode node = values;
    size_t start = 0;
    // For "a.bc" the parts are [0,1) and [2,4); start then becomes 5, past the size of 4, and the
    // loop ends. With "a." the last part is the empty key.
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

// The key is taken literally: setting "a.b" adds a top-level "a.b", which Get then finds before it
// tries the path a, b.
void Settings::Set(const std::string& key, const JSONNode& value) {
    store().values.Set(key, value);
}

void Settings::Reset() {
    store().values = JSONNode::NewObject();
    store().loadedFiles.clear();
}

// The reference follows the live list, so a later Load or Reset changes what the caller sees.
const std::vector<std::string>& Settings::LoadedFiles() {
    return store().loadedFiles;
}

} // namespace platform
