// JSONNodeData: the tree behind JSONNode handles, shared by the node operations (JSONNode.cpp) and the
// text reader and writer (JSONText.cpp). Internal to the json module.
#pragma once

#include "platform/json/JSONNode.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

using JSONData = std::shared_ptr<JSONNode::Data>;

// Where a slot's value lives: a key or an index of a container.
struct SlotPlace {
    JSONData container;
    std::string key;
    int index = 0;
    bool byIndex = false;
};

struct JSONMember {
    std::string key;
    JSONData value;
};

struct JSONKeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
using JSONKeyIndex = std::unordered_map<std::string, size_t, JSONKeyHash, std::equal_to<>>;

struct JSONNode::Data {
    Type type = Type::None;
    bool flag = false;
    bool isInteger = false; // a number held exactly in `integer`
    long long integer = 0;
    double number = 0;
    std::string text;
    std::vector<JSONMember> members; // an object, in first-insertion order
    std::vector<JSONData> items;     // an array
    // Big objects (a language file, a progress table) get a key index, built on the first lookup.
    mutable std::unique_ptr<JSONKeyIndex> index;
    // A none value read from a missing key: where a write through it will create it.
    std::shared_ptr<SlotPlace> lazy;

    Data() = default;
    explicit Data(Type t) : type(t) {}

    static JSONNode Wrap(JSONData data) { return JSONNode(std::move(data)); }
    static const JSONData& Of(const JSONNode& node) { return node.d; }

    static JSONData MakeString(std::string value);
    static JSONData MakeInteger(long long value);
    static JSONData MakeDouble(double value);

    // The position of a key in `members`, or -1.
    long Find(std::string_view key) const;
    // Replaces the value of an existing key in place, or appends the key.
    void SetMember(std::string_view key, JSONData value);
    void SetMember(std::string&& key, JSONData value);
    void EraseMember(size_t position);
};

// Number text: integers without a decimal point, other doubles in their shortest round-trip form.
void AppendNumber(std::string& out, const JSONNode::Data& number, bool forJson);
// Parses a whole text (surrounding blanks allowed) as a number; false when it is not one.
bool ParseNumberText(std::string_view text, double& value, long long& integer, bool& isInteger);

} // namespace platform
