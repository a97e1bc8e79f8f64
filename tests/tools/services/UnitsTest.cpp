// The parts of the services that need no server: password hashing, options, URL decoding.
#include "tools/services/Options.h"
#include "tools/services/Passwords.h"
#include "tools/services/Request.h"
#include "tools/services/SignInThrottle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace services;

TEST(ServicesPasswords, HashesAreSaltedAndVerify)
{
    // Same password and same iteration count: only the random salt can make the two results
    // differ.
    PasswordHash a = hashPassword("secret", 1000);
    PasswordHash b = hashPassword("secret", 1000);
    EXPECT_NE(a.saltHex, b.saltHex);
    EXPECT_NE(a.hashHex, b.hashHex);
    // 64 hex digits are the 32 bytes of the hash.
    EXPECT_EQ(a.hashHex.size(), 64u);
    EXPECT_EQ(a.iterations, 1000);
    EXPECT_TRUE(verifyPassword("secret", a));
    EXPECT_FALSE(verifyPassword("Secret", a));
    EXPECT_FALSE(verifyPassword("", a));
    // A salt that is not hex must fail the check like a wrong password, without throwing.
    EXPECT_FALSE(verifyPassword("secret", PasswordHash{"zz", a.hashHex, 1000}));
    // The stored iteration count takes part in the check: one round more gives another hash.
    EXPECT_FALSE(verifyPassword("secret", PasswordHash{a.saltHex, a.hashHex, 1001}));
    EXPECT_NE(randomToken(), randomToken());
    // The well-known SHA-256 test value for "abc".
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ServicesRequest, FormDecodingKeepsOrderAndSurvivesBrokenEscapes)
{
    // Traced: "+" becomes a space and %21 becomes "!"; the empty piece between the two "&" is
    // dropped; "c" without "=" is a key with an empty value; %zz is not hex and %4 is cut short,
    // so both stay as written. That leaves four fields.
    std::optional<Fields> parsed = parseUrlEncoded("b=2&a=x+y%21&&c&d=%zz%4");
    ASSERT_TRUE(parsed);
    const Fields& fields = *parsed;
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0].key, "b");
    EXPECT_EQ(fields[1].value, "x y!");
    EXPECT_EQ(fields[2].key, "c");
    EXPECT_EQ(fields[2].value, "");
    EXPECT_EQ(fields[3].value, "%zz%4");
}

TEST(ServicesOptions, FlagsWinOverTheFixtureAndAKeyIsRequired)
{
    // The process id keeps test processes running side by side out of each other's folder.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("services-options-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // options are parsed.
    std::ofstream(dir / "config.json")
        << R"({"api_key": "FIXTUREKEY", "page_size": 7, "max_jewel_raise": 50})";
    std::string error;

    auto fromFixture = parseServicesOptions({"--fixture", dir.string()}, error);
    ASSERT_TRUE(fromFixture) << error;
    EXPECT_EQ(fromFixture->apiKey, "FIXTUREKEY");
    EXPECT_EQ(fromFixture->pageSize, 7);
    EXPECT_EQ(fromFixture->maxJewelRaise, 50);
    // The fixture names neither a port nor a database, so these two are the defaults.
    EXPECT_EQ(fromFixture->port, 8765);
    EXPECT_EQ(fromFixture->dbPath, ":memory:");

    // The fixture is the same, but the flags win: page size 3 replaces 7. Port 0 is a valid value,
    // unlike the 70000 below.
    auto overridden = parseServicesOptions(
        {"--fixture", dir.string(), "--api-key", "FLAGKEY", "--port", "0", "--page-size", "3"}, error);
    ASSERT_TRUE(overridden) << error;
    EXPECT_EQ(overridden->apiKey, "FLAGKEY");
    EXPECT_EQ(overridden->port, 0);
    EXPECT_EQ(overridden->pageSize, 3);

    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // The first folder does not exist and no --api-key is given, so no key comes from anywhere.
    // Each other row has the fixture's key and breaks one rule on the flags.
    for (const Case& c :
         std::vector<Case>{{{"--fixture", (dir / "none").string()}, "no API key"},
                           {{"--fixture", dir.string(), "--port", "70000"}, "--port"},
                           {{"--fixture", dir.string(), "--port"}, "needs a value"},
                           {{"--fixture", dir.string(), "--colour", "red"}, "unknown flag"},
                           {{"--fixture", dir.string(), "--root-folder", "a/b"}, "one path segment"}}) {
        EXPECT_FALSE(parseServicesOptions(c.args, error));
        // The error string is shared by all rows, so each refusal has to replace the text left by
        // the one before.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    std::filesystem::remove_all(dir);
}

TEST(ServicesThrottle, AddressesCountByTheirNetwork)
{
    struct Case {
        const char* address;
        const char* network;
    };
    // IPv4 keeps its first three numbers, also when written as a mapped IPv6 address. IPv6 keeps
    // its first four groups, with "::" filled in, letters in lower case and leading zeros dropped,
    // so two spellings of one network give one key. An empty address stays empty.
    for (const Case& c : std::vector<Case>{{"192.168.1.7", "192.168.1"},
                                           {"::ffff:10.0.0.9", "10.0.0"},
                                           {"2001:db8:0:1::5", "2001:db8:0:1"},
                                           {"2001:DB8:0000:0001:ff::", "2001:db8:0:1"},
                                           {"2001:db8::1", "2001:db8:0:0"},
                                           {"::1", "0:0:0:0"},
                                           {"", ""}})
        EXPECT_EQ(addressNetwork(c.address), c.network) << c.address;
}
