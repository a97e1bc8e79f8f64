// libString: Base64 over the platform's encoder, and a strict UTF-8 reader.
#include "Library/libString.h"

#include "platform/crypto/Crypto.h"

namespace Library {
namespace {

// Reads raw bytes as UTF-8 and converts text to and from Base64. Decoded bytes pass through
// FromUtf8Bytes, which steps along by sequenceLength and writes this replacement character for
// each byte it cannot accept.
constexpr const char* Replacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at p (Unicode table 3-7), or 0 when it is malformed.
size_t sequenceLength(const uint8_t* p, size_t left)
{
    // Read without a check, so left must be at least 1.
    uint8_t b = p[0];
    if (b < 0x80)
        return 1;
    // Tests i against left before reading, so a sequence cut off by the end counts as malformed.
    auto cont = [&](size_t i, uint8_t lo = 0x80, uint8_t hi = 0xBF) {
        return i < left && p[i] >= lo && p[i] <= hi;
    };
    if (b >= 0xC2 && b <= 0xDF)
        return cont(1) ? 2 : 0;
    // The narrowed second byte rules out overlong forms here and after F0, surrogates after ED,
    // and values above U+10FFFF after F4.
    if (b == 0xE0)
        return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
        return cont(1) && cont(2) ? 3 : 0;
    if (b == 0xED)
        return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (b == 0xF0)
        return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (b >= 0xF1 && b <= 0xF3)
        return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (b == 0xF4)
        return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

} // namespace

std::string libString::Base64Encode(std::string_view plainText)
{
    return platform::Base64Encode(platform::AsBytes(plainText));
}

std::string libString::Base64Decode(std::string_view base64EncodedData)
{
    platform::ByteVector bytes;
    if (!platform::Base64Decode(base64EncodedData, bytes))
        return {};
    return FromUtf8Bytes(bytes);
}

std::string libString::FromUtf8Bytes(std::span<const uint8_t> bytes)
{
    std::string text;
    text.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        size_t n = sequenceLength(bytes.data() + i, bytes.size() - i);
        if (n == 0) {
            text += Replacement;
            // Skips one byte only: E2 82 41 gives two replacements, then "A".
            ++i;
        } else {
            text.append(reinterpret_cast<const char*>(bytes.data() + i), n);
            i += n;
        }
    }
    return text;
}

} // namespace Library
