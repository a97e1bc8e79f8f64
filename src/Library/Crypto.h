// Crypto: the AES-256-CBC cipher of every file the game keeps on the device (raw ciphertext,
// PKCS#7 padding, one configured key and IV). The outer calls catch every failure and log it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Library {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

// A missing or empty argument of the cipher, named the way the caller wrote it ("plainText", "Key", ...).
class ArgumentError : public std::invalid_argument {
public:
    explicit ArgumentError(const std::string& paramName);
    const std::string& ParamName() const { return paramName; }

private:
    std::string paramName;
};

class Crypto {
public:
    // The configured texts (settings "ENCRYPT_KEY_IV" and "ENCRYPT_KEY"), read when asked so that a
    // configuration loaded at start-up is always the one in force.
    static std::string ENCRYPT_KEY_IV();
    static std::string ENCRYPT_KEY();

    // An empty key means ENCRYPT_KEY. Failures are logged as "Error: {0}" and give none (or "").
    static std::optional<Bytes> Encrypt(std::string_view original, std::string_view key = {});
    static std::optional<Bytes> EncryptFromBytes(ByteView original, std::string_view key = {});
    static std::string Decrypt(ByteView encrypted, std::string_view key = {});
    static std::optional<Bytes> DecryptToBytes(ByteView encrypted, std::string_view key = {});

    // These throw: ArgumentError for an empty argument, platform::CipherError from the cipher.
    static Bytes EncryptStringToBytes(std::string_view plainText, ByteView Key, ByteView IV);
    static Bytes EncryptBytesToBytes(ByteView clearData, ByteView Key, ByteView IV);
    static std::string DecryptStringFromBytes(ByteView cipherText, ByteView Key, ByteView IV);
    static Bytes DecryptBytesFromBytes(ByteView cipherText, ByteView Key, ByteView IV);

    // The ASCII bytes of a key text; a character outside ASCII becomes '?'.
    static Bytes AsciiBytes(std::string_view text);
};

} // namespace Library
