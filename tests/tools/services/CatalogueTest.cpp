// Catalogue replies: "list_data", "date", "limit" paging and the unchanged-catalogue reply.
#include "tools/services/ServicesHarness.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace services;
using namespace services::test;

namespace {

// Keeps the order of the list, so comparing the result checks sorting and paging as well as
// content. A numeric id would throw on conversion, which also pins ids as strings. A reply without
// a list gives an empty vector.
std::vector<std::string> ids(const Json& list)
{
    std::vector<std::string> out;
    for (const Json& record : list)
        out.push_back(record["IdMusic"]);
    return out;
}

} // namespace

TEST(ServicesCatalogue, TheWholeCatalogueComesInOnePageWithItsDate)
{
    ServicesHarness services;
    Json reply =
        services.api("get_list_songs", {{"limitStart", "0"}, {"countPlayApp", "1"}, {"LanguageApp", "en"}})
            .json();
    EXPECT_EQ(ids(reply["list_data"]), (std::vector<std::string>{"1", "2", "3"}));
    // The stamp keeps the type it has in its snapshot: text for songs, the number 7 for the
    // adventure list further down.
    EXPECT_EQ(reply["date"], "2025-06-01 12:00:00");
    EXPECT_FALSE(reply.contains("limit")) << "no further page";
    // Records pass through whole, in the snapshot's key order.
    EXPECT_EQ(
        dumpJson(reply["list_data"][0]),
        R"({"IdMusic":"1","Name":"One","Songer":"Band","Image":"songs/one.png","Data":"songs/one.mid","Background":"songs/one.mp3","Level":"1"})");

    Json adventure = services.api("get_songs_adventure", {{"limitStart", "0"}}).json();
    EXPECT_EQ(ids(adventure["list_data"]), (std::vector<std::string>{"101", "102"}));
    EXPECT_EQ(adventure["date"], 7);
}

// When date_last equals the current stamp, the reply leaves out list_data and carries only the
// date; otherwise the full list is sent again.
TEST(ServicesCatalogue, AMatchingDateLastGetsTheUnchangedReply)
{
    ServicesHarness services;
    struct Case {
        std::string action;
        std::string dateLast;
        bool unchanged;
    };
    for (const Case& c : std::vector<Case>{{"get_list_songs", "2025-06-01 12:00:00", true},
                                           {"get_list_songs", "2025-05-01 12:00:00", false},
                                           {"get_list_songs", "", false},
                                           // A number stamp is compared in its text form.
                                           {"get_songs_adventure", "7", true},
                                           {"get_songs_adventure", "7.0", false}}) {
        Json reply = services.api(c.action, {{"limitStart", "0"}, {"date_last", c.dateLast}}).json();
        // The negation turns "has no list" into "unchanged", so one check covers both kinds of
        // row.
        EXPECT_EQ(!reply.contains("list_data"), c.unchanged) << c.action << " " << c.dateLast;
        EXPECT_TRUE(reply.contains("date")) << c.action << " " << c.dateLast;
    }
}

// With two entries a page, three songs take two requests: offset 0 gives songs 1 and 2, offset 2
// gives song 3.
TEST(ServicesCatalogue, PagesFollowLimitStartAndEndWithoutLimit)
{
    ServicesHarness services({"--catalogue-page-size", "2"});
    Json first = services.api("get_list_songs", {{"limitStart", "0"}}).json();
    EXPECT_EQ(ids(first["list_data"]), (std::vector<std::string>{"1", "2"}));
    // The limit is the offset to send as the next limitStart. Its absence is what marks the last
    // page.
    EXPECT_EQ(first["limit"], 2);
    Json second = services.api("get_list_songs", {{"limitStart", "2"}}).json();
    EXPECT_EQ(ids(second["list_data"]), (std::vector<std::string>{"3"}));
    EXPECT_FALSE(second.contains("limit"));
    // Nonsense offsets start from the top.
    for (const std::string start : {"-4", "abc", ""})
        EXPECT_EQ(ids(services.api("get_list_songs", {{"limitStart", start}}).json()["list_data"]),
                  (std::vector<std::string>{"1", "2"}))
            << start;
}

// Covers both ways to lose a snapshot: one file is removed, the other holds text that is not JSON.
// Each action must still answer with an empty list, without date or limit, and not with an error.
TEST(ServicesCatalogue, MissingSnapshotsServeAnEmptyCatalogue)
{
    ServicesHarness services({}, [](const std::filesystem::path& dir) {
        std::filesystem::remove(dir / "catalogue/data");
        std::ofstream(dir / "catalogue/dataadventure") << "not json";
    });
    for (const std::string action : {"get_list_songs", "get_songs_adventure"}) {
        Json reply = services.api(action, {{"limitStart", "0"}}).json();
        EXPECT_EQ(dumpJson(reply), R"({"list_data":[]})") << action;
    }
}

TEST(ServicesDataState, TheFixtureFileIsServedUnderDataAndCanBeEditedLive)
{
    ServicesHarness services;
    Json state = services.api("get_data_state", {{"countPlayApp", "1"}, {"LanguageApp", "en"}}).json();
    ASSERT_TRUE(state["data"].is_object());
    EXPECT_EQ(state["data"]["approval"]["isApproval"], false);
    EXPECT_EQ(state["data"]["approval"]["versionCode"], 19);
    EXPECT_EQ(state["data"]["showRateApp"], true);
    EXPECT_EQ(state["data"]["numSaveMe"], 2);
    EXPECT_EQ(state["data"]["numShowRewardSaveMe"], 1);
    EXPECT_EQ(state["data"]["distanceShowRewardSaveMe"], 3);
    EXPECT_EQ(state["data"]["notifications"]["isLocalPush"], true);

    // An edit counts once the fixture folder's watch has seen it: a moment, never a restart.
    std::ofstream(services.dir() / "fixture/data_state.json") << R"({"numSaveMe": -1})";
    std::string edited;
    for (int i = 0; i < 100 && edited != R"({"data":{"numSaveMe":-1}})"; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        edited = dumpJson(services.api("get_data_state").json());
    }
    EXPECT_EQ(edited, R"({"data":{"numSaveMe":-1}})");
    // Edited again within the same second and to the same size, it still counts.
    std::ofstream(services.dir() / "fixture/data_state.json") << R"({"numSaveMe": -2})";
    for (int i = 0; i < 100 && edited != R"({"data":{"numSaveMe":-2}})"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        edited = dumpJson(services.api("get_data_state").json());
    }
    EXPECT_EQ(edited, R"({"data":{"numSaveMe":-2}})");

    ASSERT_EQ(services.postJson("/__admin/data_state", R"({"showRateApp": false})").status, 200);
    EXPECT_EQ(dumpJson(services.api("get_data_state").json()), R"({"data":{"showRateApp":false}})");
    EXPECT_EQ(services.postJson("/__admin/data_state", "[1]").status, 400);
    services.del("/__admin/data_state");
    EXPECT_EQ(dumpJson(services.api("get_data_state").json()), R"({"data":{"numSaveMe":-2}})");
}

TEST(ServicesDataState, AFixtureFolderPutInPlaceOfTheOldOneCountsToo)
{
    ServicesHarness services;
    const std::filesystem::path fixture = services.dir() / "fixture";
    ASSERT_EQ(services.api("get_data_state").status, 200);
    // An operator's deploy: the new folder is made beside the old and moved into its place.
    std::filesystem::copy(fixture, services.dir() / "fixture-new", std::filesystem::copy_options::recursive);
    std::ofstream(services.dir() / "fixture-new/data_state.json") << R"({"numSaveMe": 9})";
    std::filesystem::rename(fixture, services.dir() / "fixture-old");
    std::filesystem::rename(services.dir() / "fixture-new", fixture);
    std::string state;
    for (int i = 0; i < 100 && state != R"({"data":{"numSaveMe":9}})"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state = dumpJson(services.api("get_data_state").json());
    }
    EXPECT_EQ(state, R"({"data":{"numSaveMe":9}})");
    // And later edits of the new folder count as well.
    std::ofstream(fixture / "data_state.json") << R"({"numSaveMe": 8})";
    for (int i = 0; i < 100 && state != R"({"data":{"numSaveMe":8}})"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state = dumpJson(services.api("get_data_state").json());
    }
    EXPECT_EQ(state, R"({"data":{"numSaveMe":8}})");
}

// The first offset is the largest signed 64-bit integer, so adding the page size of 2 to it would
// overflow. Adding 2 to the second still fits, and 4 is simply past the three songs. All must
// behave alike: no entries, and no limit that would send a client on to another page.
TEST(ServicesCatalogue, AnOffsetNearTheLargestIntegerGivesAnEmptyLastPage)
{
    ServicesHarness services({"--catalogue-page-size", "2"});
    for (const std::string start : {"9223372036854775807", "9223372036854775800", "4"}) {
        Json page = services.api("get_list_songs", {{"limitStart", start}}).json();
        EXPECT_TRUE(page["list_data"].empty()) << start;
        EXPECT_FALSE(page.contains("limit")) << start << ": " << dumpJson(page);
    }
}
