// Request: URL decoding and ordered parsing of query strings and form bodies.
#include "tools/services/Request.h"

#include <algorithm>

namespace services {

namespace {

// Returns -1 for a non-digit, which urlDecode also uses for a position past the end.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string urlDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            // A malformed or cut-off escape keeps its "%", and the characters after it are read on
            // their own: "%41" gives "A", "%4z" stays "%4z".
            if (high < 0 || low < 0) {
                out += c;
            } else {
                out += static_cast<char>(high * 16 + low);
                i += 2;
            }
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<Fields> parseUrlEncoded(std::string_view text, size_t maxFields)
{
    // Pairs are counted before any is decoded, so a text over maxFields is refused before fields
    // are allocated. Empty stretches don't count, matching the skip below: "a=1&&b=2" is two.
    size_t pairs = 0;
    for (size_t at = 0; at <= text.size(); ++at) {
        const size_t end = std::min(text.find('&', at), text.size());
        if (end > at && ++pairs > maxFields)
            return std::nullopt;
        at = end;
    }
    Fields fields;
    fields.reserve(pairs);
    while (!text.empty()) {
        size_t amp = text.find('&');
        std::string_view pair = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
        if (pair.empty())
            continue;
        // Split at the first "=" before decoding, so "a=b=c" gives the value "b=c" and an encoded
        // "%3D" in a key can't split it.
        size_t eq = pair.find('=');
        if (eq == std::string_view::npos)
            fields.push_back({urlDecode(pair), {}});
        else
            fields.push_back({urlDecode(pair.substr(0, eq)), urlDecode(pair.substr(eq + 1))});
    }
    return fields;
}

const std::string* findField(const Fields& fields, std::string_view key)
{
    // The first of repeated keys wins; the pointer lasts only while fields is left unchanged.
    for (const Field& field : fields)
        if (field.key == key)
            return &field.value;
    return nullptr;
}

std::optional<std::string> ApiRequest::get(std::string_view key) const
{
    // A form field hides a query field of the same key, even when its value is empty.
    if (const std::string* value = findField(form, key))
        return *value;
    if (const std::string* value = findField(query, key))
        return *value;
    return std::nullopt;
}

std::string ApiRequest::getOr(std::string_view key, std::string fallback) const
{
    return get(key).value_or(std::move(fallback));
}

} // namespace services
