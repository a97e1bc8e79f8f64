// Where the services listen: --listen HOST:PORT, and a port already in use refused with a reason.
#include "tools/services/Options.h"
#include "tools/services/ServicesHarness.h"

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
