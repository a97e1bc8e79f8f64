// Json: text and integer readings of JSON values, as the game itself reads them, and the parses
// with their bounds.
#include "tools/services/Json.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <vector>

namespace services {

namespace {

template <typename Value> std::string textOfValue(const Value& value)
{
    if (value.is_string())
        return value.template get<std::string>();
    if (value.is_null() || value.is_discarded())
        return {};
    return dumpJson(value);
}

template <typename Value> std::int64_t intOfValue(const Value& value, std::int64_t fallback)
{
    if (value.is_number_integer())
        return value.template get<std::int64_t>();
    if (value.is_number_float()) {
        // A float beyond the 64-bit range has no integer; casting it would be undefined.
        const double number = value.template get<double>();
        if (!(number > -9.2e18 && number < 9.2e18))
            return fallback;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_boolean())
        return value.template get<bool>() ? 1 : 0;
    return parseInt(textOfValue(value)).value_or(fallback);
}

// One pass over the text, strings skipped, before the parser builds anything: the nesting, the
// number of values (every comma or opening bracket outside a string starts one) and the keys of
// each object (the commas directly inside it).
bool withinBounds(std::string_view text, const JsonBounds& bounds)
{
    struct Level {
        bool isObject;
        size_t commas;
    };
    std::vector<Level> levels;
    levels.reserve(16);
    size_t values = 1;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (levels.size() >= static_cast<size_t>(kMaxJsonDepth) || ++values > bounds.maxValues)
                return false;
            levels.push_back({c == '{', 0});
        } else if (c == ']' || c == '}') {
            if (!levels.empty())
                levels.pop_back();
        } else if (c == ',') {
            if (++values > bounds.maxValues)
                return false;
            if (!levels.empty() && levels.back().isObject &&
                ++levels.back().commas >= bounds.maxKeysPerObject)
                return false;
        }
    }
    return true;
}

} // namespace

std::string textOf(const Json& value)
{
    return textOfValue(value);
}

std::string textOf(const ClientJson& value)
{
    return textOfValue(value);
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
    return intOfValue(value, fallback);
}

std::int64_t intOf(const ClientJson& value, std::int64_t fallback)
{
    return intOfValue(value, fallback);
}

std::optional<Json> parseJson(std::string_view text)
{
    // The services' own texts carry no key or value bounds, only the nesting one.
    if (!withinBounds(text, {SIZE_MAX, SIZE_MAX}))
        return std::nullopt;
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

std::optional<ClientJson> parseClientJson(std::string_view text, JsonBounds bounds)
{
    if (!withinBounds(text, bounds))
        return std::nullopt;
    ClientJson parsed = ClientJson::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

std::string dumpJson(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string dumpJson(const ClientJson& value)
{
    return value.dump(-1, ' ', false, ClientJson::error_handler_t::replace);
}

} // namespace services
