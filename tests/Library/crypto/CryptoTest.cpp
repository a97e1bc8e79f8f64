// The file cipher: sizes, argument errors in their order, the logged failures, the configured
// key and IV, and files that the openssl command line reads and writes the same way.
#include "Library/Crypto.h"
#include "Plugins/Ads/Crypto.h"
#include "platform/core/Log.h"
#include "platform/json/Settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace Library;

namespace {

// Reads the configured text anew at each call, so it follows a change in the settings.
Bytes key()
{
    return Crypto::AsciiBytes(Crypto::ENCRYPT_KEY());
}
Bytes iv()
{
    return Crypto::AsciiBytes(Crypto::ENCRYPT_KEY_IV());
}

// Runs the call and gives the parameter its ArgumentError names. "(none)" means that it returned
// normally; an exception of another type passes through and fails the test.
std::string argumentName(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ArgumentError& e) {
        return e.ParamName();
    }
    return "(none)";
}

// Two lower-case digits a byte, high half first, so 0x4D gives "4d". This is the form that openssl
// takes after -K and -iv.
std::string hexOf(const Bytes& bytes)
{
    static const char* d = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += d[b >> 4];
        out += d[b & 15];
    }
    return out;
}

// The folder is shared by all tests, so each file name must be used by one test only.
std::string tempPath(const char* name)
{
    return std::string(TAMBREL_BINARY_DIR) + "/" + name;
}

// The temporary stream closes with the statement, so a command started next finds the whole file.
void writeFile(const std::string& path, const Bytes& data)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), long(data.size()));
}

// A missing file gives empty bytes and no error, so callers compare the contents.
Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool haveOpenssl()
{
    return std::system("command -v openssl >/dev/null 2>&1") == 0;
}

} // namespace

TEST(Crypto, ConfiguredTextsArePrintableAsciiOfTheRightLength)
{
    std::string k = Crypto::ENCRYPT_KEY(), v = Crypto::ENCRYPT_KEY_IV();
    // AES-256 takes a key of 32 bytes and an IV of one 16-byte block, and each character makes one
    // byte.
    EXPECT_EQ(k.size(), 32u);
    EXPECT_EQ(v.size(), 16u);
    for (char c : k + v)
        EXPECT_TRUE(c >= 0x21 && c <= 0x7E) << int(c);
}

TEST(Crypto, ShippedConfigurationHoldsTheBuiltInTexts)
{
    // Taken before Load, because these calls answer from the settings once those hold the names;
    // afterwards the file would be compared with itself.
    std::string builtInKey = Crypto::ENCRYPT_KEY(), builtInIV = Crypto::ENCRYPT_KEY_IV();
    std::string error;
    ASSERT_TRUE(platform::Settings::Load({std::string(TAMBREL_SOURCE_DIR) + "/config/tambrel.json"}, error))
        << error;
    EXPECT_EQ(platform::Settings::Get("ENCRYPT_KEY").Value(), builtInKey);
    EXPECT_EQ(platform::Settings::Get("ENCRYPT_KEY_IV").Value(), builtInIV);
}

TEST(Crypto, CiphertextSizes)
{
    struct Case {
        size_t plain, cipher;
    };
    // Padding adds 1 to 16 bytes and is never left out. So 16 bytes grow by a whole block to 32,
    // and 1000, which is 62 blocks and 8 bytes, becomes 1008.
    for (const Case& c : std::vector<Case>{{1, 16}, {15, 16}, {16, 32}, {17, 32}, {1000, 1008}}) {
        std::optional<Bytes> out = Crypto::Encrypt(std::string(c.plain, 'x'));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), c.cipher) << c.plain;
    }
}

TEST(Crypto, RoundTrips)
{
    std::string text = "{\"IdMusic\":\"12\",\"Name\":\"Café — 日本語\"}";
    std::optional<Bytes> cipher = Crypto::Encrypt(text);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(Crypto::Decrypt(*cipher), text);
    // Zeros at both ends and a byte that is not valid UTF-8: the byte calls must keep the length
    // and must not treat the data as text.
    Bytes raw{0x00, 0xFF, 0x4D, 0x54, 0x68, 0x64, 0x00};
    std::optional<Bytes> rawCipher = Crypto::EncryptFromBytes(raw);
    ASSERT_TRUE(rawCipher);
    EXPECT_EQ(Crypto::DecryptToBytes(*rawCipher), raw);
}

// The cipher gives the same output for the same text, key and IV, so equal ciphertexts show that
// the same key was used.
TEST(Crypto, EmptyKeyMeansTheConfiguredKey)
{
    std::optional<Bytes> none = Crypto::Encrypt("hello");
    std::optional<Bytes> empty = Crypto::Encrypt("hello", "");
    std::optional<Bytes> named = Crypto::Encrypt("hello", Crypto::ENCRYPT_KEY());
    std::optional<Bytes> other = Crypto::Encrypt("hello", "abcdefghijklmnopqrstuvwxyz012345");
    ASSERT_TRUE(none && empty && named && other);
    EXPECT_EQ(*none, *empty);
    EXPECT_EQ(*none, *named);
    EXPECT_NE(*none, *other);
    EXPECT_EQ(Crypto::Decrypt(*other, "abcdefghijklmnopqrstuvwxyz012345"), "hello");
}

TEST(Crypto, SettingsChangeTheKeyAndIV)
{
    // Encrypted before the IV changes, to have something to compare with. The new IV has 16
    // characters, as the cipher needs.
    std::optional<Bytes> before = Crypto::Encrypt("hello");
    platform::Settings::Set("ENCRYPT_KEY_IV", platform::JSONNode("0123456789abcdef"));
    EXPECT_EQ(Crypto::ENCRYPT_KEY_IV(), "0123456789abcdef");
    std::optional<Bytes> after = Crypto::Encrypt("hello");
    ASSERT_TRUE(before && after);
    EXPECT_NE(*before, *after);
    // Decrypt looks the IV up again, so it reads what was written under the new one.
    EXPECT_EQ(Crypto::Decrypt(*after), "hello");
}

// Where several arguments are empty, the name shows which is checked first: the data, then Key,
// then IV. Empty bytes count as missing.
TEST(Crypto, ArgumentErrorsInTheirOrder)
{
    Bytes k = key(), v = iv(), data{1, 2, 3}, none;
    struct Case {
        std::function<void()> call;
        std::string name;
    };
    for (const Case& c : std::vector<Case>{
             {[&] { Crypto::EncryptStringToBytes("", none, none); }, "plainText"},
             {[&] { Crypto::EncryptStringToBytes("x", none, none); }, "Key"},
             {[&] { Crypto::EncryptStringToBytes("x", k, none); }, "IV"},
             {[&] { Crypto::EncryptBytesToBytes(none, none, none); }, "clearData"},
             {[&] { Crypto::EncryptBytesToBytes(data, none, v); }, "Key"},
             {[&] { Crypto::EncryptBytesToBytes(data, k, none); }, "IV"},
             {[&] { Crypto::DecryptStringFromBytes(none, k, v); }, "cipherText"},
             {[&] { Crypto::DecryptStringFromBytes(data, none, none); }, "Key"},
             {[&] { Crypto::DecryptBytesFromBytes(none, none, none); }, "cipherText"},
             {[&] { Crypto::DecryptBytesFromBytes(data, k, none); }, "IV"},
         })
        EXPECT_EQ(argumentName(c.call), c.name);
}

TEST(Crypto, FailuresAreLoggedAndGiveNothing)
{
    // Sixteen characters fill one block, and padding adds a second.
    std::optional<Bytes> good = Crypto::Encrypt("sixteen bytes!!!");
    ASSERT_TRUE(good);
    ASSERT_EQ(good->size(), 32u);
    // Leaves 27 bytes, which is no multiple of 16.
    Bytes cut(good->begin(), good->end() - 5);
    struct Case {
        const char* what;
        // Returns true when the call gave nothing. Decrypt to text shows that as an empty string,
        // the other calls as an empty optional.
        std::function<bool()> failed;
        std::string logged;
    };
    // The wrong key has a valid size, so it gets past the size check and shows only when the
    // decrypted padding does not fit. The short key is stopped by the size check itself.
    for (const Case& c : std::vector<Case>{
             {"empty text", [] { return !Crypto::Encrypt(""); },
              "Error: Value cannot be null. (Parameter 'plainText')"},
             {"empty bytes", [] { return !Crypto::EncryptFromBytes(Bytes{}); }, "Parameter 'clearData'"},
             {"cut short", [&] { return Crypto::Decrypt(cut).empty(); },
              "Error: The input data is not a complete block"},
             {"cut short, bytes", [&] { return !Crypto::DecryptToBytes(cut); },
              "Error: The input data is not a complete block"},
             {"zero length", [] { return !Crypto::DecryptToBytes(Bytes{}); }, "Parameter 'cipherText'"},
             {"wrong key", [&] { return !Crypto::DecryptToBytes(*good, "abcdefghijklmnopqrstuvwxyz012345"); },
              "Error: Padding is invalid"},
             {"key of the wrong size", [] { return !Crypto::Encrypt("x", "short"); },
              "Error: Specified key is not a valid size"},
         }) {
        // Capturing starts anew for each case, so the single line expected below belongs to this
        // call.
        platform::Log::StartCapture();
        EXPECT_TRUE(c.failed()) << c.what;
        std::vector<std::string> lines = platform::Log::Captured();
        // Stops before the ASSERT, which would otherwise leave the test with capturing still on.
        platform::Log::StopCapture();
        ASSERT_EQ(lines.size(), 1u) << c.what;
        // A search from the end limited to position 0 tests whether the line starts with the text.
        EXPECT_EQ(lines[0].rfind("Error: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        // The key never reaches the log.
        EXPECT_EQ(lines[0].find(Crypto::ENCRYPT_KEY()), std::string::npos);
    }
}

// Only the text call drops the three mark bytes; the byte call returns them with the rest.
TEST(Crypto, ByteOrderMarkIsSkippedWhenReadingText)
{
    Bytes withBom{0xEF, 0xBB, 0xBF, '{', '}'};
    std::optional<Bytes> cipher = Crypto::EncryptFromBytes(withBom);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(Crypto::Decrypt(*cipher), "{}");
    EXPECT_EQ(Crypto::DecryptToBytes(*cipher), withBom);
}

// Both classes must use the same key and IV, since each has to read what the other wrote.
TEST(Crypto, HouseAdCopyBehavesTheSame)
{
    std::optional<Bytes> a = Crypto::Encrypt("inventory");
    std::optional<Bytes> b = Plugins::Ads::Crypto::Encrypt("inventory");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(Plugins::Ads::Crypto::Decrypt(*a), "inventory");
}

TEST(Crypto, OpensslReadsWhatWeWrite)
{
    if (!haveOpenssl())
        FAIL() << "no openssl binary (scripts/install-deps.sh installs it)";
    Bytes plain;
    // As 37 is odd, i * 37 runs through all 256 byte values before it repeats, so each value is
    // encrypted.
    for (int i = 0; i < 1000; ++i)
        plain.push_back(uint8_t(i * 37));
    std::optional<Bytes> cipher = Crypto::EncryptFromBytes(plain);
    ASSERT_TRUE(cipher);
    std::string in = tempPath("crypto-ours.bin"), out = tempPath("crypto-ours.plain");
    writeFile(in, *cipher);
    // With -K and -iv the key is taken as given instead of being derived from a password. openssl
    // removes the padding itself and fails if it is wrong, so the exit status checks that as well.
    std::string command = "openssl enc -aes-256-cbc -d -K " + hexOf(key()) + " -iv " + hexOf(iv()) + " -in " +
                          in + " -out " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readFile(out), plain);
    std::remove(in.c_str());
    std::remove(out.c_str());
}

TEST(Crypto, WeReadWhatOpensslWrites)
{
    if (!haveOpenssl())
        FAIL() << "no openssl binary (scripts/install-deps.sh installs it)";
    std::string text = "{\"star\":3,\"score\":1200}";
    std::string in = tempPath("crypto-theirs.plain"), out = tempPath("crypto-theirs.bin");
    writeFile(in, Bytes(text.begin(), text.end()));
    std::string command = "openssl enc -aes-256-cbc -e -K " + hexOf(key()) + " -iv " + hexOf(iv()) + " -in " +
                          in + " -out " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    Bytes cipher = readFile(out);
    // The text has 23 bytes, padded to two blocks.
    EXPECT_EQ(cipher.size(), 32u);
    EXPECT_EQ(Crypto::Decrypt(cipher), text);
    // Goes further than reading it back: with equal key, IV and padding, both programs must write
    // identical bytes.
    EXPECT_EQ(cipher, *Crypto::Encrypt(text));
    std::remove(in.c_str());
    std::remove(out.c_str());
}
