// The API key check, both server roots, the action dispatch, and the request log line.
#include "tools/services/ServicesHarness.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace services;
using namespace services::test;

TEST(ServicesAccess, EveryKeyedEndpointRefusesAMissingOrWrongKey)
{
    ServicesHarness services;
    const std::string index =
        "/sv2/api/zuzavaravud/index.php?" + ServicesHarness::deviceQuery() + "&action=get_data_state";
    for (const std::string& target :
         {index, std::string("/adsmanager/getdata?appid=x"), std::string("/zelvaneads/getdata?appid=x"),
          std::string("/zelvaneads/clickads?appid=x&adType=rewardedVideo&unit_id=9")}) {
        for (const auto& headers : std::vector<std::vector<std::pair<std::string, std::string>>>{
                 {}, {{"x-api-key", "WRONGKEY0123456789ABCDEFGHIJKLMN"}}, {{"x-api-key", ""}}}) {
            HttpReply reply = services.get(target, headers);
            EXPECT_EQ(reply.status, 401) << target;
            EXPECT_EQ(reply.json()["error"], "invalid_api_key") << target;
        }
        EXPECT_EQ(services.get(target, {{"x-api-key", kTestApiKey}}).status, 200) << target;
    }
    // The header name is matched in any letter case, as HTTP wants.
    EXPECT_EQ(services.get(index, {{"X-API-KEY", kTestApiKey}}).status, 200);
    // Nothing of a refused call reached the click store.
    EXPECT_EQ(services.get("/__admin/clicks").json().size(), 1u);
}

TEST(ServicesAccess, BothServerRootsAnswerFromTheSameProcess)
{
    ServicesHarness services;
    for (const std::string server : {"sv2", "sv1"}) {
        HttpReply reply =
            services.api("get_data_state", {{"countPlayApp", "1"}, {"LanguageApp", "en"}}, server);
        ASSERT_EQ(reply.status, 200) << server;
        EXPECT_TRUE(reply.json()["data"].is_object()) << server;
    }
    // A base URL without the "api/" segment, or with none at all, reaches the same index.php.
    for (const std::string target : {"/sv2/zuzavaravud/index.php", "/zuzavaravud/index.php"})
        EXPECT_EQ(services.get(target + "?action=get_data_state", {{"x-api-key", kTestApiKey}}).status, 200)
            << target;
    EXPECT_EQ(services.get("/sv2/api/otherapp/index.php?action=get_data_state", {{"x-api-key", kTestApiKey}})
                  .status,
              404);

    Json log = services.get("/__admin/requests").json();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0]["server"], "sv2");
    EXPECT_EQ(log[1]["server"], "sv1");
}

TEST(ServicesAccess, UnknownOrMissingActionsGetAJsonError)
{
    ServicesHarness services;
    HttpReply unknown = services.api("drop_tables");
    EXPECT_EQ(unknown.status, 400);
    EXPECT_EQ(unknown.json()["error"], "unknown_action");
    HttpReply missing = services.get("/sv2/api/zuzavaravud/index.php?" + ServicesHarness::deviceQuery(),
                                     {{"x-api-key", kTestApiKey}});
    EXPECT_EQ(missing.status, 400);
    EXPECT_EQ(missing.json()["error"], "missing_action");
}

TEST(ServicesAccess, TheRequestLogKeepsTheGamesKeyOrderAndHidesPasswords)
{
    ServicesHarness services;
    // The song-list request exactly as the game writes it, "+" for spaces included.
    std::string query =
        ServicesHarness::deviceQuery() +
        "&action=get_list_songs&limitStart=0&date_last=2025-06-01+12%3A00%3A00&countPlayApp=3&LanguageApp=en";
    ASSERT_EQ(services.get("/sv2/api/zuzavaravud/index.php?" + query, {{"x-api-key", kTestApiKey}}).status,
              200);
    services.apiPost("insert_user", {{"jewels", "0"},
                                     {"data_user", R"({"UserName":"ann","Pwd":"hunter22","type":"signup"})"},
                                     {"LevelUnlockAdventure", "1"}});

    Json log = services.get("/__admin/requests").json();
    ASSERT_EQ(log.size(), 2u);
    std::vector<std::string> keys;
    for (const Json& pair : log[0]["query"])
        keys.push_back(pair[0]);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"platform", "versionCode", "deviceid", "devicename", "resolution",
                                        "CountryCodeDevice", "LanguageDevice", "bundleID", "action",
                                        "limitStart", "date_last", "countPlayApp", "LanguageApp"}));
    EXPECT_EQ(log[0]["query"][10][1], "2025-06-01 12:00:00");
    EXPECT_EQ(log[0]["apiKey"], "valid");
    EXPECT_EQ(log[1]["method"], "POST");
    EXPECT_EQ(log[1]["action"], "insert_user");
    const std::string logged = dumpJson(log);
    EXPECT_EQ(logged.find("hunter22"), std::string::npos);
    EXPECT_EQ(logged.find(kTestApiKey), std::string::npos);
}

TEST(ServicesAccess, EachRequestIsOneStderrLineWithoutSecrets)
{
    ServicesHarness services;
    services.api("get_list_songs", {{"limitStart", "0"}});
    services.apiPost(
        "insert_user",
        {{"jewels", "0"}, {"data_user", R"({"UserName":"bo","Pwd":"opensesame","type":"signup"})"}});
    services.get("/api/songs/one.mid");
    ASSERT_TRUE(services.stop());

    std::string log = services.stderrText();
    EXPECT_NE(log.find("GET /sv2/api/zuzavaravud/index.php get_list_songs 200 "), std::string::npos) << log;
    EXPECT_NE(log.find("POST /sv2/api/zuzavaravud/index.php insert_user 200 "), std::string::npos) << log;
    EXPECT_NE(log.find("GET /api/songs/one.mid media 200 "), std::string::npos) << log;
    EXPECT_EQ(log.find("opensesame"), std::string::npos);
    EXPECT_EQ(log.find(kTestApiKey), std::string::npos);
    EXPECT_EQ(log.find("deviceid"), std::string::npos) << "query strings are not logged";
}
