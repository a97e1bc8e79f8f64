// Fuzz target: any bytes as a client's JSON field. The bounded parse ends in none or in a value
// whose compact text parses again to the same value; the readings the handlers make of it (text,
// integer) never fail; and the ordered parse of the services' own texts agrees on what is JSON.
#include "tools/services/Json.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<services::ClientJson> value = services::parseClientJson(text, {2000, 16});
    if (value) {
        const std::string again = services::dumpJson(*value);
        const std::optional<services::ClientJson> reparsed = services::parseClientJson(again, {SIZE_MAX, SIZE_MAX});
        // Text that is not UTF-8 is replaced on the way out, so only valid text must come back equal.
        if (!reparsed || (again.find("\xEF\xBF\xBD") == std::string::npos && *reparsed != *value))
            std::abort();
        services::textOf(*value);
        services::intOf(*value);
        if (value->is_object())
            for (const auto& [key, item] : value->items())
                services::intOf(item, -1);
    }
    const std::optional<services::Json> ordered = services::parseJson(text);
    if (value && !ordered)
        std::abort();
    return 0;
}
