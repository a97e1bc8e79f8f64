// Passwords: PBKDF2 through OpenSSL's EVP layer, random salts and tokens from its generator.
#include "tools/services/Passwords.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace services {

namespace {

// Hashes and checks passwords, and makes random tokens and SHA-256 digests, with results as
// lowercase hex text. hashPassword draws a fresh salt and derives a hash from it; verifyPassword
// decodes that stored salt, repeats the derivation with the stored iteration count and compares
// the two hex texts. Failures inside OpenSSL throw, while a stored record that can't be used just
// fails to verify.
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

std::string toHex(const unsigned char* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Returns an empty vector for an odd length or a non-hex character, so callers take empty to mean
// unusable. "3f" becomes 3 * 16 + 15 = 63.
std::vector<unsigned char> fromHex(std::string_view hex)
{
    std::vector<unsigned char> out;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0)
        return {};
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = nibble(hex[i]);
        int low = nibble(hex[i + 1]);
        if (high < 0 || low < 0)
            return {};
        out.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return out;
}

std::vector<unsigned char> randomBytes(size_t size)
{
    std::vector<unsigned char> bytes(size);
    // RAND_bytes returns 1 on success. Without the throw, the zero-filled buffer would go on to
    // serve as a salt or token.
    if (RAND_bytes(bytes.data(), static_cast<int>(size)) != 1)
        throw std::runtime_error("the random generator failed");
    return bytes;
}

std::string derive(std::string_view password, const std::vector<unsigned char>& salt, int iterations)
{
    unsigned char out[kHashBytes];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), sizeof out, out) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return toHex(out, sizeof out);
}

} // namespace

PasswordHash hashPassword(std::string_view password, int iterations)
{
    std::vector<unsigned char> salt = randomBytes(kSaltBytes);
    // The count travels with the hash, so a later change of the default leaves older hashes
    // verifiable.
    return {toHex(salt.data(), salt.size()), derive(password, salt, iterations), iterations};
}

bool verifyPassword(std::string_view password, const PasswordHash& stored)
{
    std::vector<unsigned char> salt = fromHex(stored.saltHex);
    if (salt.empty() || stored.iterations <= 0)
        return false;
    // The comparison is on text, so hashHex must be in the lowercase that toHex writes.
    return constantTimeEquals(derive(password, salt, stored.iterations), stored.hashHex);
}

std::string randomToken()
{
    std::vector<unsigned char> bytes = randomBytes(32);
    return toHex(bytes.data(), bytes.size());
}

std::string sha256Hex(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return toHex(digest, size);
}

bool constantTimeEquals(std::string_view a, std::string_view b)
{
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must match
    // first.
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace services
