// MD5 names and Base64 texts against known values.
#include "Library/Md5.h"
#include "Library/libString.h"
#include "Plugins/Ads/Md5.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace Library;

// Compares MD5 digests, Base64 texts and UTF-8 decoding with fixed expected values. The known
// texts are hashed by both the Library function and its copy under Plugins::Ads, so the two cannot
// drift apart unnoticed. Files of sizes around one mebibyte are written to a temporary folder and
// must hash like the same bytes in memory. The remaining tests feed malformed Base64 and UTF-8 and
// fix what comes back.
TEST(Md5, KnownTexts)
{
    struct Case {
        std::string text, hash;
    };
    for (const Case& c : std::vector<Case>{
             {"", "d41d8cd98f00b204e9800998ecf8427e"},
             {"a", "0cc175b9c0f1b6a831c399e269772661"},
             {"abc", "900150983cd24fb0d6963f7d28e17f72"},
             {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
             {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
             {"zelvane_ads", "ef2162852e9552f18d5dc6ce65873545"},
             {"\xC3\xA9", "66ddcd97cfdeabb2f6fb8a999b4bc76f"},
             {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "00110af8b4393ef3f72c50be5b332bec"},
         }) {
        EXPECT_EQ(Md5::Hash(c.text), c.hash) << c.text;
        EXPECT_EQ(Plugins::Ads::Md5::Hash(c.text), c.hash);
    }
}

TEST(Md5, AlwaysThirtyTwoLowerCaseHexDigits)
{
    // Lengths 0 to 199 pass the 64-byte blocks of MD5 and the places where its padding spills into
    // another block. A digest that starts with zeros must keep them to reach 32 digits.
    for (int i = 0; i < 200; ++i) {
        std::string h = Md5::Hash(std::string(size_t(i), char('A' + i % 26)));
        ASSERT_EQ(h.size(), 32u);
        for (char c : h)
            ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << h;
    }
}

// A file is hashed a block at a time: the digest is the one of its whole bytes across block edges.
TEST(Md5, AFileHashesAsItsBytes)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("tambrel-md5-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const size_t block = 1 << 20;
    for (size_t size : {size_t(0), size_t(1), block - 1, block, block + 1, 3 * block + 17}) {
        std::string bytes(size, '\0');
        // Without the i / 7 term the pattern would repeat every 256 bytes and all blocks would be
        // equal, so a block read twice or out of order would go unnoticed.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = char((i * 131 + i / 7) & 0xFF);
        const fs::path file = dir / ("f" + std::to_string(size));
        // The temporary stream closes here, so the file is complete before it is hashed.
        std::ofstream(file, std::ios::binary) << bytes;
        EXPECT_EQ(Md5::HashFile(file.string()), Md5::Hash(bytes)) << size;
    }
    // A missing file gives an empty text, unlike an empty file, which has a digest; size 0 above
    // covers that.
    EXPECT_EQ(Md5::HashFile((dir / "missing").string()), "");
    EXPECT_EQ(Md5::HashFile(dir.string()), ""); // a folder has no bytes to hash
    fs::remove_all(dir);
}

// A pipe or a device under a song's name is never read: the digest would wait on the pipe for ever
// and read a device without end.
TEST(Md5, APipeOrADeviceHasNoDigestAndIsNeverWaitedOn)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tambrel-md5-pipe-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "pipe.mp3").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero.mp3");
    fs::create_symlink(dir / "pipe.mp3", dir / "linked.mp3");
    const auto start = std::chrono::steady_clock::now();
    for (const char* name : {"pipe.mp3", "zero.mp3", "linked.mp3"})
        EXPECT_EQ(Md5::HashFile((dir / name).string()), "") << name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    fs::remove_all(dir);
}

TEST(libString, Base64KnownTexts)
{
    struct Case {
        std::string plain, encoded;
    };
    // Three bytes make four characters, and a shorter last group is filled with "=": "fo" has two
    // bytes and gives "Zm8=".
    for (const Case& c : std::vector<Case>{
             {"", ""},
             {"f", "Zg=="},
             {"fo", "Zm8="},
             {"foo", "Zm9v"},
             {"foob", "Zm9vYg=="},
             {"fooba", "Zm9vYmE="},
             {"foobar", "Zm9vYmFy"},
             {"h\xC3\xA9llo w\xC3\xB6rld", "aMOpbGxvIHfDtnJsZA=="},
         }) {
        EXPECT_EQ(libString::Base64Encode(c.plain), c.encoded);
        EXPECT_EQ(libString::Base64Decode(c.encoded), c.plain);
    }
}

TEST(libString, Base64DecodeOfNonsenseIsEmpty)
{
    // The rows break different rules: a length that is no multiple of four, too much padding,
    // padding at the front or in the middle, and characters outside the alphabet.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v!A==", "=Zm9", "Zg==Zg==", "Zm 9v"})
        EXPECT_EQ(libString::Base64Decode(bad), "") << bad;
}

TEST(libString, MalformedUtf8BecomesReplacementCharacters)
{
    struct Case {
        std::vector<uint8_t> bytes;
        std::string text;
    };
    // Each byte that fits no valid sequence gives one replacement character, so the three
    // surrogate bytes give three.
    for (const Case& c : std::vector<Case>{
             {{'a', 0xFF, 'b'},
              "a\xEF\xBF\xBD"
              "b"},
             {{0xC3}, "\xEF\xBF\xBD"},
             {{0xED, 0xA0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a lone surrogate
             {{0xC3, 0xA9}, "\xC3\xA9"},
         })
        EXPECT_EQ(libString::FromUtf8Bytes(c.bytes), c.text);
}
