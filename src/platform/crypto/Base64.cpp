// Base64 over OpenSSL's EVP block encoder (no line breaks, "=" padding).
#include "platform/crypto/Crypto.h"

#include <openssl/evp.h>

#include <algorithm>

namespace platform {
namespace {

bool inAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::string Base64Encode(ByteSpan data)
{
    std::string out;
    out.resize((data.size() + 2) / 3 * 4);
    // EVP_EncodeBlock takes an int length; encode in slices that are whole groups of three.
    constexpr size_t slice = size_t(3) << 28;
    size_t written = 0;
    for (size_t off = 0; off < data.size(); off += slice) {
        size_t n = std::min(slice, data.size() - off);
        written += size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                          data.data() + off, int(n)));
    }
    out.resize(written);
    return out;
}

bool Base64Decode(std::string_view text, ByteVector& out)
{
    out.clear();
    if (text.size() % 4 != 0)
        return false;
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '=') {
            // Padding only in the last two places of the last group.
            if (i + 2 < text.size() || (i + 1 < text.size() && text[i + 1] != '='))
                return false;
            ++padding;
        } else if (!inAlphabet(c)) {
            return false;
        }
    }
    if (text.empty())
        return true;
    out.resize(text.size() / 4 * 3);
    size_t written = 0;
    constexpr size_t slice = size_t(4) << 28;
    for (size_t off = 0; off < text.size(); off += slice) {
        size_t n = std::min(slice, text.size() - off);
        int r = EVP_DecodeBlock(out.data() + written,
                                reinterpret_cast<const unsigned char*>(text.data() + off), int(n));
        if (r < 0) {
            out.clear();
            return false;
        }
        written += size_t(r);
    }
    // EVP_DecodeBlock counts padding bytes as data; drop them.
    out.resize(written - padding);
    return true;
}

} // namespace platform
