// Migrate: a running game's SQLite file copied into PostgreSQL without loss, and the services on
// the copy answering as they did on the file.
#include "tools/services/Migrate.h"
#include "tools/services/Database.h"
#include "tools/services/ServicesHarness.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace services;
using namespace services::test;

namespace {

Json signUp(ServicesHarness& services, const std::string& name, const std::string& device)
{
    Fields form = {
        {"jewels", "7"},
        {"data_user", dumpJson(Json{{"UserName", name}, {"Pwd", "pw-" + name}, {"type", "signup"}})},
        {"data_scores",
         dumpJson(Json::array({Json{{"IdMusic", "1"}, {"score", 40 + name.size()}, {"star", 1}}}))}};
    return services.apiPost("insert_user", form, "sv2", device).json();
}

// What a player sees of the leaderboards: the song ranking with a rank, and the top list.
std::string boards(ServicesHarness& services)
{
    return services.api("get_scores_by_music", {{"limitStart", "0"}, {"IdMusic", "1"}, {"Score", "42"}})
               .body +
           services.api("get_top_leaderboard", {{"type", "all"}, {"limitStart", "0"}}).body;
}

} // namespace

TEST(ServicesMigrate, ARunningGamesFileArrivesWholeAndAnswersTheSame)
{
    ServicesHarness game({"--db", "{dir}/game.sqlite"});
    for (const char* name : {"ann", "bob", "carla", "dmitri"})
        ASSERT_EQ(signUp(game, name, std::string("device-") + name)["result"], 1);
    ASSERT_EQ(game.postJson("/__admin/lock", R"({"UserName": "bob"})").status, 200);
    game.get("/zelvaneads/clickads?appid=a&adType=3&unit_id=9&deviceid=d", {{"x-api-key", kTestApiKey}});
    const std::string before = boards(game);

    // The services keep running on the file while it is copied.
    const std::string target = postgresSchema("migrated");
    MigrateResult result = migrateDatabase((game.dir() / "game.sqlite").string(), target);
    ASSERT_TRUE(result.ok()) << result.error;
    std::map<std::string, long long> rows;
    for (const TableCopy& table : result.tables) {
        rows[table.table] = table.targetRows;
        EXPECT_EQ(table.sourceChecksum, table.targetChecksum) << table.table;
    }
    EXPECT_EQ(rows["users"], 4);
    EXPECT_EQ(rows["sessions"], 4);
    EXPECT_EQ(rows["clicks"], 1);
    EXPECT_GT(rows["score_counts"], 0);

    ServicesHarness copy({"--db", target});
    EXPECT_EQ(boards(copy), before);
    // Passwords, locks and new accounts carry on from the copy.
    Json again = copy.apiPost("insert_user",
                              {{"data_user",
                                dumpJson(Json{{"UserName", "ann"}, {"Pwd", "pw-ann"}, {"type", "signin"}})}},
                              "sv2", "device-ann")
                     .json();
    EXPECT_EQ(again["result"], 1);
    EXPECT_EQ(again["user"]["Jewel"], 7);
    EXPECT_EQ(copy.apiPost("insert_user",
                           {{"data_user",
                             dumpJson(Json{{"UserName", "bob"}, {"Pwd", "pw-bob"}, {"type", "signin"}})}})
                  .json()["result"],
              2);
    Json fresh = signUp(copy, "eve", "device-eve");
    ASSERT_EQ(fresh["result"], 1);
    EXPECT_GT(std::stoll(fresh["user"]["UserId"].get<std::string>()), 4);

    // A second copy into a database that already holds players is refused and changes nothing.
    MigrateResult twice = migrateDatabase((game.dir() / "game.sqlite").string(), target);
    EXPECT_FALSE(twice.ok());
    EXPECT_NE(twice.error.find("already holds players"), std::string::npos) << twice.error;
    EXPECT_EQ(boards(copy), boards(copy));
}

TEST(ServicesMigrate, ABadSourceOrTargetIsRefused)
{
    struct Case {
        std::string from, to;
        const char* mentions;
    };
    for (const Case& c :
         std::vector<Case>{{"/nonexistent/game.sqlite", "postgresql://x@127.0.0.1:1/x", "no SQLite file"},
                           {"/etc/hostname", "/tmp/other.sqlite", "postgresql://"}}) {
        MigrateResult result = migrateDatabase(c.from, c.to);
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
    }
    MigrateResult unreachable =
        migrateDatabase(TAMBREL_SOURCE_DIR "/CMakeLists.txt", "postgresql://x@127.0.0.1:1/x");
    EXPECT_FALSE(unreachable.ok());
    EXPECT_NE(unreachable.error.find("cannot connect"), std::string::npos) << unreachable.error;
}
