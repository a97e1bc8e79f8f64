// Json: text and integer readings of JSON values, as the game itself reads them.
#include "tools/services/Json.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace services {

// Converts between JSON values, text and integers without throwing on malformed input text. intOf
// takes numbers and booleans directly and sends everything else through textOf and parseInt,
// ending in the caller's fallback. parseJson checks nesting depth first and builds a value only if
// that passes.
std::string textOf(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null() || value.is_discarded())
        return {};
    return dumpJson(value);
}

std::optional<std::int64_t> parseInt(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // from_chars accepts a leading minus but no plus, so the plus is dropped here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::int64_t result = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    // The whole text must be consumed: "12" gives 12, while "12a", "1.5" and a number beyond 64
    // bits give none.
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return result;
}

std::int64_t intOf(const Json& value, std::int64_t fallback)
{
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2. The same number
    // held as a string, "2.9", gives the fallback instead.
    if (value.is_number_float())
        return static_cast<std::int64_t>(value.get<double>());
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    return parseInt(textOf(value)).value_or(fallback);
}

namespace {

// One pass over the text, strings skipped, before the parser builds anything.
bool nestsTooDeep(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string and brackets after it are
            // still ignored.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The 64th open level passes and the 65th is refused, before the parser has allocated
            // anything.
            if (++depth > kMaxJsonDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

std::optional<Json> parseJson(std::string_view text)
{
    if (nestsTooDeep(text))
        return std::nullopt;
    // The false turns exceptions off; a syntax error comes back as a discarded value, tested next.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

std::string dumpJson(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace services
