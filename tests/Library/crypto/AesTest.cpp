// AES-256-CBC against published NIST vectors (SP 800-38A F.2.5 and the AESAVS known-answer tests).
#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>

using platform::ByteVector;

namespace {

// Checks the platform's AES-256-CBC functions in both directions. The hex helper turns the written
// vectors into bytes; each vector is then encrypted, compared with the published ciphertext and
// decrypted again. A second test passes keys, IVs and data of wrong sizes, and a wrong key, and
// expects CipherError for each.
ByteVector hex(std::string_view text)
{
    ByteVector out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(uint8_t(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return out;
}

} // namespace

TEST(Aes256Cbc, NistKnownAnswers)
{
    struct Case {
        const char* what;
        const char* key;
        const char* iv;
        const char* plain;
        const char* cipher; // without the padding block
    };
    const char* zero16 = "00000000000000000000000000000000";
    const char* zero32 = "0000000000000000000000000000000000000000000000000000000000000000";
    // The first row chains four blocks, so it also exercises CBC feedback; the others are single
    // blocks.
    for (const Case& c : std::vector<Case>{
             {"SP 800-38A F.2.5", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
              "000102030405060708090a0b0c0d0e0f",
              "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
              "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
              "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
              "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
             {"GFSbox 0", zero32, zero16, "014730f80ac625fe84f026c60bfd547d",
              "5c9d844ed46f9885085e5d6a4f94c7d7"},
             {"GFSbox 1", zero32, zero16, "0b24af36193ce4665f2825d7b4749c98",
              "a9ff75bd7cf6613d3731c77c3b6d0c04"},
             {"VarTxt 0", zero32, zero16, "80000000000000000000000000000000",
              "ddc6bf790c15760d8d9aeb6f9a75fd4e"},
             {"KeySbox 0", "c47b0294dbbbee0fec4757f22ffeee3587ca4730c3d33b691df38bab076bc558", zero16, zero16,
              "46f2fb342d6f0ab477476fc501242c5f"},
         }) {
        // Two digits make a byte, so 64 digits give the 32-byte key and 32 digits the 16-byte IV.
        ByteVector key = hex(c.key), iv = hex(c.iv), plain = hex(c.plain), expected = hex(c.cipher);
        ByteVector cipher = platform::AesCbcEncrypt(plain, key, iv);
        // PKCS#7 adds a whole block to a plaintext that fills its last block.
        ASSERT_EQ(cipher.size(), expected.size() + 16) << c.what;
        // The vectors carry no padding, so the extra last block is left out of the comparison. For
        // the first row that means 64 of 80 bytes.
        EXPECT_EQ(ByteVector(cipher.begin(), cipher.begin() + long(expected.size())), expected) << c.what;
        // Decrypting the full ciphertext, padding block included, must give the plaintext back
        // without the padding.
        EXPECT_EQ(platform::AesCbcDecrypt(cipher, key, iv), plain) << c.what;
    }
}

TEST(Aes256Cbc, BadSizesAndPaddingThrow)
{
    ByteVector key(32, 7), iv(16, 9);
    // Nine bytes of text pad to a single block of 16, so dropping one byte below leaves 15, which
    // is no whole block.
    ByteVector cipher = platform::AesCbcEncrypt(platform::AsBytes("some text"), key, iv);
    ByteVector wrongKey(32, 8);
    struct Case {
        const char* what;
        ByteVector data, key, iv;
    };
    // The first three rows break a size rule. The wrong key has a valid size, so it shows only in
    // the padding after decryption; fixed inputs make that outcome the same on every run.
    for (const Case& c : std::vector<Case>{
             {"short key", cipher, ByteVector(16, 7), iv},
             {"long IV", cipher, key, ByteVector(32, 9)},
             {"not whole blocks", ByteVector(cipher.begin(), cipher.end() - 1), key, iv},
             {"wrong key", cipher, wrongKey, iv},
         })
        EXPECT_THROW(platform::AesCbcDecrypt(c.data, c.key, c.iv), platform::CipherError) << c.what;
    // Encryption checks the key size as well: 31 bytes is one short.
    EXPECT_THROW(platform::AesCbcEncrypt(cipher, ByteVector(31, 1), iv), platform::CipherError);
}
