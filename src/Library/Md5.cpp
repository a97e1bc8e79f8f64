// Md5: formats the platform's MD5 digest byte by byte as two lower-case hexadecimal digits.
#include "Library/Md5.h"

#include "platform/crypto/Crypto.h"

namespace Library {

namespace {

std::string hex(const platform::Md5Digest& digest)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (uint8_t b : digest) {
        // The high half goes first and a leading zero is kept: 0x0A gives "0a", 0xF3 gives "f3".
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0F]);
    }
    return text;
}

} // namespace

std::string Md5::Hash(std::string_view input)
{
    // Has no failure result: empty input still yields a full digest text.
    return hex(platform::Md5(input));
}

std::string Md5::HashFile(const std::string& path)
{
    platform::Md5Digest digest{};
    // The digest is formatted only on success; otherwise the zeroed one would read as a real hash.
    return platform::Md5File(path, digest) ? hex(digest) : std::string();
}

std::string Md5::HashReads(const std::function<long long(uint8_t* into, size_t most)>& read)
{
    platform::Md5Digest digest{};
    // As in HashFile, callers must test for the empty text before using the result as a name.
    return platform::Md5Reads(read, digest) ? hex(digest) : std::string();
}

} // namespace Library
