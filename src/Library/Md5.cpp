// Md5: formats the platform's MD5 digest byte by byte as two lower-case hexadecimal digits.
#include "Library/Md5.h"

#include "platform/crypto/Crypto.h"

namespace Library {

std::string Md5::Hash(std::string_view input)
{
    static constexpr char digits[] = "0123456789abcdef";
    platform::Md5Digest digest = platform::Md5(input);
    std::string hex;
    hex.reserve(digest.size() * 2);
    for (uint8_t b : digest) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 0x0F]);
    }
    return hex;
}

} // namespace Library
