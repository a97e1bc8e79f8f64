// Fault switches: status, non-JSON body, delay and hang per action and server root, from a file at
// start and through the admin endpoint.
#include "tools/services/ServicesHarness.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

using namespace services;
using namespace services::test;

TEST(ServicesFaults, AStatusOrABodyReplacesTheReplyOfOneActionOnOneServer)
{
    ServicesHarness services;
    // Four shapes of fault: a status limited to one server, a body alone (the status stays 200),
    // both together, and "media", which stands for the files under /api/. An entry without a
    // server applies to both roots tried below.
    ASSERT_EQ(services
                  .postJson("/__admin/faults", R"([
        {"action": "get_list_songs", "server": "sv2", "status": 503},
        {"action": "get_data_state", "body": "[]"},
        {"action": "get_top_leaderboard", "status": 200, "body": "<html>maintenance</html>"},
        {"action": "media", "status": 404}])")
                  .status,
              200);

    EXPECT_EQ(services.api("get_list_songs", {{"limitStart", "0"}}, "sv2").status, 503);
    EXPECT_EQ(services.api("get_list_songs", {{"limitStart", "0"}}, "sv1").json()["list_data"].size(), 3u)
        << "the other server still answers, so failover can be tried";
    for (const std::string server : {"sv2", "sv1"}) {
        HttpReply state = services.api("get_data_state", {}, server);
        EXPECT_EQ(state.status, 200);
        EXPECT_EQ(state.body, "[]");
    }
    HttpReply html = services.api("get_top_leaderboard", {{"type", "all"}, {"limitStart", "0"}});
    EXPECT_EQ(html.status, 200);
    // A body that is not JSON parses to a discarded value instead of throwing, so a test can check
    // for it.
    EXPECT_TRUE(html.json().is_discarded());
    EXPECT_EQ(services.get("/api/songs/one.mid").status, 404);
    EXPECT_EQ(services.api("get_songs_adventure", {{"limitStart", "0"}}).status, 200)
        << "other actions are untouched";

    // The key is checked before any fault.
    EXPECT_EQ(services.get("/sv2/api/zuzavaravud/index.php?action=get_data_state").status, 401);

    EXPECT_EQ(services.get("/__admin/faults").json().size(), 4u);
    // Deleting removes all switches at once, and the real replies return without a restart.
    services.del("/__admin/faults");
    EXPECT_EQ(services.api("get_list_songs", {{"limitStart", "0"}}, "sv2").status, 200);
    EXPECT_EQ(services.get("/api/songs/one.mid").status, 200);
}

TEST(ServicesFaults, MalformedSwitchesAreRefusedAndChangeNothing)
{
    ServicesHarness services;
    // Sets one good switch first, so there is something a bad request could damage. It uses the
    // object form, keyed by action; the listing below returns it in the array form.
    services.postJson("/__admin/faults", R"({"get_list_songs": {"status": 500}})");
    // One body for each rule: not JSON, no action, a status out of range, a negative delay, a hang
    // that is not a boolean, an unknown key, and a value that is neither array nor object.
    for (const std::string body :
         {"not json", R"([{"status": 500}])", R"([{"action": "x", "status": 42}])",
          R"([{"action": "x", "delay_ms": -1}])", R"([{"action": "x", "hang": "yes"}])",
          R"([{"action": "x", "colour": 1}])", "7"}) {
        EXPECT_EQ(services.postJson("/__admin/faults", body).status, 400) << body;
    }
    EXPECT_EQ(dumpJson(services.get("/__admin/faults").json()),
              R"([{"action":"get_list_songs","status":500}])");
}

TEST(ServicesFaults, ADelayHoldsTheReplyAndAHangNeverAnswers)
{
    ServicesHarness services;
    services.postJson("/__admin/faults", R"([{"action": "get_data_state", "delay_ms": 400},
                                             {"action": "update_jewel", "hang": true}])");
    // The steady clock is not moved by changes to the system time. Only a lower bound is checked,
    // so a slow machine cannot fail the test.
    auto start = std::chrono::steady_clock::now();
    HttpReply delayed = services.api("get_data_state");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(delayed.status, 200);
    EXPECT_TRUE(delayed.json()["data"].is_object()) << "a delay alone still gives the real reply";

    // Uses the plain get because it takes a client time-out as its last argument; without one the
    // call would wait on a reply that is not coming. Status 0 means that no reply arrived.
    HttpReply hung = services.get("/sv2/api/zuzavaravud/index.php?action=update_jewel&jewels=1",
                                  {{"x-api-key", kTestApiKey}}, 1);
    EXPECT_EQ(hung.status, 0) << "no reply within the client's time-out";
    EXPECT_EQ(services.api("get_songs_adventure", {{"limitStart", "0"}}).status, 200)
        << "the others are served meanwhile";

    // A second hung call is still waiting when the services are told to stop; they stop anyway.
    services.get("/sv1/api/zuzavaravud/index.php?action=update_jewel&jewels=1", {{"x-api-key", kTestApiKey}},
                 1);
    // Stopping has to release the calls still being held, or the process would wait on them and
    // stop() would not report success.
    EXPECT_TRUE(services.stop());
}

TEST(ServicesFaults, AFaultsFileSetsSwitchesAtStart)
{
    // The callback writes the file before the services start, and {dir} in the argument stands for
    // the same folder. Here the list sits inside a "faults" object; the admin endpoint is given
    // the bare array elsewhere.
    ServicesHarness services({"--faults", "{dir}/faults.json"}, [](const std::filesystem::path& dir) {
        std::ofstream(dir / "faults.json")
            << R"({"faults": [{"action": "insert_user", "server": "sv1", "status": 500}]})";
    });
    EXPECT_EQ(services.apiPost("insert_user", {{"data_user", "{}"}}, "sv1").status, 500);
    // An empty user is refused in the result field of the reply, not through the HTTP status, so
    // 200 is right for the server without a fault.
    EXPECT_EQ(services.apiPost("insert_user", {{"data_user", "{}"}}, "sv2").status, 200);

    // A faults file that cannot be used stops the start with a message.
    EXPECT_THROW(ServicesHarness({"--faults", "{dir}/missing.json"}), std::runtime_error);
    // The file exists and parses, but a status of 9 is out of range. It must stop the start just
    // as a missing file does, instead of being skipped.
    EXPECT_THROW(ServicesHarness({"--faults", "{dir}/bad.json"},
                                 [](const std::filesystem::path& dir) {
                                     std::ofstream(dir / "bad.json") << R"([{"action": "x", "status": 9}])";
                                 }),
                 std::runtime_error);
}
