// Where the services listen and whom they hear: --listen HOST:PORT, a port already in use refused
// with a reason, the client address a trusted balancer forwards, and instances sharing a database.
#include "tools/services/Options.h"
#include "tools/services/ServicesHarness.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace services;
using namespace services::test;

TEST(ServicesListen, ASecondServerOnAPortInUseIsRefusedWithTheReason)
{
    ServicesHarness first;
    try {
        ServicesHarness second({"--port", std::to_string(first.port())});
        FAIL() << "a second server started on port " << first.port();
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("already in use"), std::string::npos) << error.what();
    }
    // The first still answers every request itself.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(first.get("/__admin/health").status, 200);
}

TEST(ServicesListen, ListenTakesAHostAndAPort)
{
    std::string error;
    struct Case {
        std::string listen;
        const char* host; // none: refused
        int port;
    };
    for (const Case& c : std::vector<Case>{{"0.0.0.0:8080", "0.0.0.0", 8080},
                                           {"127.0.0.1:0", "127.0.0.1", 0},
                                           {"[::1]:9000", "::1", 9000},
                                           {"localhost", nullptr, 0},
                                           {":8080", nullptr, 0},
                                           {"0.0.0.0:70000", nullptr, 0},
                                           {"0.0.0.0:http", nullptr, 0}}) {
        auto options = parseServicesOptions({"--api-key", "K", "--listen", c.listen}, error);
        if (!c.host) {
            EXPECT_FALSE(options) << c.listen;
            continue;
        }
        ASSERT_TRUE(options) << c.listen << ": " << error;
        EXPECT_EQ(options->host, c.host);
        EXPECT_EQ(options->port, c.port);
    }
    auto fallback = parseServicesOptions({"--api-key", "K"}, error);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->host, "127.0.0.1");
}

namespace {

// A sign-up as it reaches the services through a balancer that names the client.
int signUpThrough(ServicesHarness& services, const std::string& name, const std::string& forwardedFor)
{
    const std::string target = "/sv2/api/zuzavaravud/index.php?" +
                               ServicesHarness::deviceQuery("device-" + name) + "&action=insert_user";
    const std::string body =
        formEncode({{"jewels", "0"},
                    {"data_user", dumpJson(Json{{"UserName", name}, {"Pwd", "pw"}, {"type", "signup"}})}});
    return services
        .post(target, body, "application/x-www-form-urlencoded",
              {{"x-api-key", kTestApiKey}, {"X-Forwarded-For", forwardedFor}})
        .json()["result"];
}

} // namespace

TEST(ServicesListen, BehindATrustedProxyTheForwardedAddressCounts)
{
    // Each network may make two accounts; the balancer on loopback names the client.
    ServicesHarness proxied({"--accounts-per-network-hour", "2", "--trusted-proxy", "10.9.9.9,127.0.0.1"});
    EXPECT_EQ(signUpThrough(proxied, "a1", "203.0.113.7"), 1);
    EXPECT_EQ(signUpThrough(proxied, "a2", "198.51.100.1, 10.0.1.5"), 1);
    EXPECT_EQ(signUpThrough(proxied, "a3", "10.0.1.6"), 1);
    EXPECT_EQ(signUpThrough(proxied, "a4", "10.0.1.7"), 5) << "the third of network 10.0.1";
    EXPECT_EQ(signUpThrough(proxied, "a5", "10.0.2.1"), 1);

    // From a peer that is not trusted the header is the client's own word, and is ignored.
    ServicesHarness direct({"--accounts-per-network-hour", "2"});
    EXPECT_EQ(signUpThrough(direct, "b1", "10.0.1.1"), 1);
    EXPECT_EQ(signUpThrough(direct, "b2", "10.0.2.1"), 1);
    EXPECT_EQ(signUpThrough(direct, "b3", "10.0.3.1"), 5);
}

TEST(ServicesListen, TheAdminEndpointsRefuseWhatCameThroughAProxy)
{
    ServicesHarness services({"--trusted-proxy", "127.0.0.1"});
    const std::string host = "127.0.0.1:" + std::to_string(services.port());
    EXPECT_EQ(services.get("/__admin/health", {{"Host", host}}).status, 200);
    EXPECT_EQ(services.get("/__admin/health", {{"Host", host}, {"X-Forwarded-For", "127.0.0.1"}}).status,
              403);
}

TEST(ServicesListen, InstancesOnOneDatabaseShareTheSignUpAllowanceAndThePlayers)
{
    ServicesHarness first({"--accounts-per-network-hour", "2"});
    ServicesHarness second({"--accounts-per-network-hour", "2", "--db", first.database()});
    EXPECT_EQ(signUpThrough(first, "c1", "10.0.0.1"), 1);
    EXPECT_EQ(signUpThrough(second, "c2", "10.0.0.1"), 1);
    EXPECT_EQ(signUpThrough(first, "c3", "10.0.0.1"), 5) << "the network's two went on both instances";
    // A name taken on one is taken on the other.
    EXPECT_EQ(signUpThrough(second, "c1", "10.0.0.1"), 3);
}
