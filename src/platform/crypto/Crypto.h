// AES-256-CBC, MD5 and Base64 for the game's file cipher and digests. OpenSSL stays inside the
// .cpp files; callers see only byte vectors, texts and CipherError.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using ByteVector = std::vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;

// A failure of the cipher itself: a key or IV of the wrong size, a ciphertext that is not a whole
// number of blocks, a bad final padding (wrong key or damaged file). The message never holds key bytes.
class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr size_t AesKeySize = 32;   // AES-256
constexpr size_t AesBlockSize = 16; // also the IV size

// AES-256-CBC with PKCS#7 padding; the output always ends with a padded block. Throws CipherError.
ByteVector AesCbcEncrypt(ByteSpan plain, ByteSpan key, ByteSpan iv);
ByteVector AesCbcDecrypt(ByteSpan cipher, ByteSpan key, ByteSpan iv);

using Md5Digest = std::array<uint8_t, 16>;
Md5Digest Md5(ByteSpan data);
Md5Digest Md5(std::string_view text);
// MD5 of a file's bytes, read a block at a time so a song file of hundreds of MB is never held
// whole; false when the file cannot be opened or read to its end.
bool Md5File(const std::string& path, Md5Digest& out);
// MD5 of what read gives until it gives 0 (it fills into with at most most bytes and returns how
// many, or a negative number on a failure); false when a read failed.
bool Md5Reads(const std::function<long long(uint8_t* into, size_t most)>& read, Md5Digest& out);

// HMAC-SHA256 of text under key, as 64 lower-case hex digits.
std::string HmacSha256Hex(std::string_view key, std::string_view text);

// Standard Base64 with "=" padding. Decoding ignores no characters: anything outside the alphabet,
// or a length that is not a multiple of four, makes it return false.
std::string Base64Encode(ByteSpan data);
bool Base64Decode(std::string_view text, ByteVector& out);

inline ByteSpan AsBytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

} // namespace platform
