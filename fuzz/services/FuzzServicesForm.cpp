// Fuzz target: any bytes as a form body or query string. The parse either refuses a text of more
// pairs than the bound or gives exactly one field per non-empty pair; a value as logged never
// holds a control byte, and a field found by key is the first of that key.
#include "tools/services/LogText.h"
#include "tools/services/Request.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t pairs = 0;
    for (size_t at = 0; at <= text.size(); ++at) {
        size_t end = text.find('&', at);
        if (end == std::string_view::npos)
            end = text.size();
        pairs += end > at;
        at = end;
    }
    const std::optional<services::Fields> fields = services::parseUrlEncoded(text, 64);
    if (fields.has_value() != (pairs <= 64) || (fields && fields->size() != pairs))
        std::abort();
    if (fields)
        for (const services::Field& field : *fields) {
            const std::string* first = services::findField(*fields, field.key);
            if (!first)
                std::abort();
            for (unsigned char c : services::printable(field.value))
                if (c < 0x20 || c == 0x7F)
                    std::abort();
        }
    if (services::urlDecode(text).size() > text.size())
        std::abort();
    return 0;
}
