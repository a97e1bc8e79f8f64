// libString: Base64 of UTF-8 text, and the UTF-8 reading the cipher shares with it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Library {

class libString {
public:
    static std::string Base64Encode(std::string_view plainText);
    // Text that is not valid Base64 decodes to the empty text (nothing else in the game throws here).
    static std::string Base64Decode(std::string_view base64EncodedData);

    // Bytes read as UTF-8: a malformed sequence becomes U+FFFD, so the result is always valid UTF-8.
    static std::string FromUtf8Bytes(std::span<const uint8_t> bytes);
};

} // namespace Library
