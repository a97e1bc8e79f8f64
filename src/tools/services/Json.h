// Json: the JSON types of the local services and the few readings every handler needs. Only the
// forward declarations are pulled in here.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace services {

// What the services write (replies, stored records, fixture files): keys stay in the order they
// were added, which is the order the game itself writes them.
using Json = nlohmann::ordered_json;
// What a client sends is read unordered: an object's keys go into a search tree, so a body of n
// keys parses in n log n, where the insertion-ordered value compares each new key with every
// earlier one. No handler relies on the order of the keys a client sent.
using ClientJson = nlohmann::json;

// The text the game would send for a value: a string as it stands, a number or bool as its JSON
// text, none for null or a missing value.
std::string textOf(const Json& value);
std::string textOf(const ClientJson& value);

// Reads a value as an integer the way the game does: by parsing its text. Missing, null or
// unparsable values give the fallback.
std::int64_t intOf(const Json& value, std::int64_t fallback = 0);
std::int64_t intOf(const ClientJson& value, std::int64_t fallback = 0);
std::optional<std::int64_t> parseInt(std::string_view text);

// The deepest nesting of arrays and objects a parse takes: anything the game sends is a few
// levels deep, and a value nested deeper could not be written out again without a deep recursion.
inline constexpr int kMaxJsonDepth = 64;

// Parses JSON text; none when it is not valid JSON or nests deeper than kMaxJsonDepth.
std::optional<Json> parseJson(std::string_view text);

// How much of a client's JSON text is read at all. The largest value the game sends is a progress
// sync: one record of about ten keys per song, and a catalogue of a few thousand songs.
struct JsonBounds {
    size_t maxValues = 200000;
    size_t maxKeysPerObject = 256;
};

// Parses a client's JSON text, unordered; none when it is not valid JSON, nests deeper than
// kMaxJsonDepth or holds more than the bounds allow. The bounds are checked in one pass over the
// text before anything is built.
std::optional<ClientJson> parseClientJson(std::string_view text, JsonBounds bounds = {});

// Compact JSON text; bytes that are not UTF-8 are replaced rather than thrown on.
std::string dumpJson(const Json& value);
std::string dumpJson(const ClientJson& value);

} // namespace services
