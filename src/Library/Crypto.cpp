// Crypto: the file cipher over the platform's AES-256-CBC, with the key and IV from the settings.
#include "Library/Crypto.h"

#include "Library/libString.h"
#include "platform/core/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/json/Settings.h"

#include <exception>

namespace Library {
namespace {

// Built-in values of the two settings, used when the configuration does not name them. Files
// written with one key cannot be read with another, so config/tambrel.json carries the same texts.
constexpr const char* DefaultKey = "Tq8Lw2Ze5Rb9Xk3Nv7Hd1Mp4Gs6Jc0Fy";
// AES-256-CBC takes a 32-byte key and a 16-byte IV. The two built-in texts have 32 and 16 ASCII
// characters, and AsciiBytes turns each into one byte, so a replacement has to keep these lengths.
constexpr const char* DefaultKeyIV = "Ua3Wn7Qe1Tk5Yb9P";

// Looks at the size alone: a key of the wrong length passes here and is left to the platform
// cipher.
void requireNonEmpty(size_t size, const char* name)
{
    if (size == 0)
        throw ArgumentError(name);
}

// An empty key is replaced by the configured one at each call. If that text is empty too, the
// result has no bytes and the cipher call throws ArgumentError for "Key".
Bytes keyBytes(std::string_view key)
{
    return Crypto::AsciiBytes(key.empty() ? Crypto::ENCRYPT_KEY() : std::string(key));
}

void logFailure(const std::exception& e)
{
    platform::Log::Write(std::string("Error: ") + e.what());
}

} // namespace

// An empty argument gets the same text as a missing one: for "Key" the message reads: Value cannot
// be null. (Parameter 'Key')
ArgumentError::ArgumentError(const std::string& name)
    : std::invalid_argument("Value cannot be null. (Parameter '" + name + "')"), paramName(name)
{
}

std::string Crypto::ENCRYPT_KEY_IV()
{
    return platform::Settings::GetString("ENCRYPT_KEY_IV", DefaultKeyIV);
}

std::string Crypto::ENCRYPT_KEY()
{
    return platform::Settings::GetString("ENCRYPT_KEY", DefaultKey);
}

Bytes Crypto::AsciiBytes(std::string_view text)
{
    Bytes bytes;
    bytes.reserve(text.size());
    for (unsigned char c : text) {
        // Continuation bytes (10xxxxxx) add nothing, so a character of several bytes yields a
        // single '?'. For C3 A9, C3 & C0 is C0 and gives '?', while A9 & C0 is 80 and is skipped.
        if (c < 0x80)
            bytes.push_back(c);
        else if ((c & 0xC0) != 0x80) // the lead byte of a UTF-8 sequence: one character
            bytes.push_back('?');
    }
    return bytes;
}

Bytes Crypto::EncryptStringToBytes(std::string_view plainText, ByteView Key, ByteView IV)
{
    requireNonEmpty(plainText.size(), "plainText");
    requireNonEmpty(Key.size(), "Key");
    requireNonEmpty(IV.size(), "IV");
    return platform::AesCbcEncrypt(platform::AsBytes(plainText), Key, IV);
}

Bytes Crypto::EncryptBytesToBytes(ByteView clearData, ByteView Key, ByteView IV)
{
    requireNonEmpty(clearData.size(), "clearData");
    requireNonEmpty(Key.size(), "Key");
    requireNonEmpty(IV.size(), "IV");
    return platform::AesCbcEncrypt(clearData, Key, IV);
}

std::string Crypto::DecryptStringFromBytes(ByteView cipherText, ByteView Key, ByteView IV)
{
    requireNonEmpty(cipherText.size(), "cipherText");
    requireNonEmpty(Key.size(), "Key");
    requireNonEmpty(IV.size(), "IV");
    Bytes plain = platform::AesCbcDecrypt(cipherText, Key, IV);
    ByteView text(plain);
    // Drops a leading UTF-8 byte order mark, which would otherwise stay in the text. The size test
    // comes first so that a shorter plaintext is not read past its end.
    if (text.size() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF)
        text = text.subspan(3);
    return libString::FromUtf8Bytes(text);
}

// Returns the plaintext bytes as they are, a leading byte order mark included, unlike
// DecryptStringFromBytes.
Bytes Crypto::DecryptBytesFromBytes(ByteView cipherText, ByteView Key, ByteView IV)
{
    requireNonEmpty(cipherText.size(), "cipherText");
    requireNonEmpty(Key.size(), "Key");
    requireNonEmpty(IV.size(), "IV");
    return platform::AesCbcDecrypt(cipherText, Key, IV);
}

std::optional<Bytes> Crypto::Encrypt(std::string_view original, std::string_view key)
{
    try {
        // The key and IV are built inside the try, so an exception while reading the settings is
        // also logged and becomes nullopt.
        return EncryptStringToBytes(original, keyBytes(key), AsciiBytes(ENCRYPT_KEY_IV()));
    } catch (const std::exception& e) {
        logFailure(e);
        return std::nullopt;
    }
}

std::optional<Bytes> Crypto::EncryptFromBytes(ByteView original, std::string_view key)
{
    try {
        return EncryptBytesToBytes(original, keyBytes(key), AsciiBytes(ENCRYPT_KEY_IV()));
    } catch (const std::exception& e) {
        logFailure(e);
        return std::nullopt;
    }
}

std::string Crypto::Decrypt(ByteView encrypted, std::string_view key)
{
    try {
        return DecryptStringFromBytes(encrypted, keyBytes(key), AsciiBytes(ENCRYPT_KEY_IV()));
    } catch (const std::exception& e) {
        logFailure(e);
        // Failure is an empty string here; a caller that must tell it from an empty text needs
        // DecryptToBytes, which gives nullopt.
        return {};
    }
}

std::optional<Bytes> Crypto::DecryptToBytes(ByteView encrypted, std::string_view key)
{
    try {
        return DecryptBytesFromBytes(encrypted, keyBytes(key), AsciiBytes(ENCRYPT_KEY_IV()));
    } catch (const std::exception& e) {
        logFailure(e);
        return std::nullopt;
    }
}

} // namespace Library
