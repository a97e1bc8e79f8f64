// Json: the JSON type of the local services (nlohmann's insertion-ordered value) and the few
// readings every handler needs. Only the forward declaration is pulled in here.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace services {

using Json = nlohmann::ordered_json;

// The text the game would send for a value: a string as it stands, a number or bool as its JSON
// text, none for null or a missing value.
std::string textOf(const Json& value);

// Reads a value as an integer the way the game does: by parsing its text. Missing, null or
// unparsable values give the fallback.
std::int64_t intOf(const Json& value, std::int64_t fallback = 0);
std::optional<std::int64_t> parseInt(std::string_view text);

// The deepest nesting of arrays and objects parseJson takes: anything the game sends is a few
// levels deep, and a value nested deeper could not be written out again without a deep recursion.
inline constexpr int kMaxJsonDepth = 64;

// Parses JSON text; none when it is not valid JSON or nests deeper than kMaxJsonDepth.
std::optional<Json> parseJson(std::string_view text);

// Compact JSON text; bytes that are not UTF-8 are replaced rather than thrown on.
std::string dumpJson(const Json& value);

} // namespace services
