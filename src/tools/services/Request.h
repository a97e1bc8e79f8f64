// Request: one call to the game's index.php as the handlers see it: the query and the form body
// as ordered key/value pairs (the order the game wrote them), and which server root it came to.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

struct Field {
    std::string key;
    std::string value;
};
using Fields = std::vector<Field>;

// Form-style URL decoding: "+" is a space, "%XX" a byte; a broken escape stays as written.
std::string urlDecode(std::string_view text);
// The most pairs a query or form may hold: the game's largest form (a sign-in) has about a dozen,
// and a body of millions of empty pairs would cost far more memory as pairs than as text.
inline constexpr size_t kMaxFormFields = 256;

// Splits "a=1&b=2" into ordered, decoded pairs; a pair without "=" has an empty value. None when
// the text holds more than maxFields pairs, told before any pair is built.
std::optional<Fields> parseUrlEncoded(std::string_view text, size_t maxFields = kMaxFormFields);
const std::string* findField(const Fields& fields, std::string_view key);

struct ApiRequest {
    std::string method;   // "GET" or "POST"
    std::string server;   // first path segment before the app folder, e.g. "sv2"; empty when none
    std::string deviceId; // the "deviceid" of the device block
    std::string address;  // the peer's IP address
    Fields query;
    Fields form;

    // A form field wins over a query key of the same name, so POST bodies are read first.
    std::optional<std::string> get(std::string_view key) const;
    std::string getOr(std::string_view key, std::string fallback = {}) const;
};

} // namespace services
