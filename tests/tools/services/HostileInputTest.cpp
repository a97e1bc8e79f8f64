// What a hostile client sends the services: forms of millions of fields, JSON of many keys, syncs
// of thousands of records, forged scores and values meant for the log. Each stays bounded in time
// and memory, and other clients go on being answered.
#include "tools/services/ScoreBound.h"
#include "tools/services/ServicesHarness.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace services;
using namespace services::test;

namespace {

const std::string kIndex = "/sv2/api/zuzavaravud/index.php?";
using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture's song "1" with a real chart: the first demo song.
void withRealChart(const std::filesystem::path& dir)
{
    std::filesystem::copy_file(TAMBREL_SOURCE_DIR "/assets/songs/morning-lanterns.mid",
                               dir / "media/songs/one.mid",
                               std::filesystem::copy_options::overwrite_existing);
}

Json signUp(ServicesHarness& services, const std::string& name, const Fields& extra = {})
{
    Fields form = {{"jewels", "0"},
                   {"data_user", dumpJson(Json{{"UserName", name}, {"Pwd", "pw"}, {"type", "signup"}})}};
    form.insert(form.end(), extra.begin(), extra.end());
    return services.apiPost("insert_user", form).json();
}

// Milliseconds another client waits for the data state while work runs on other connections.
long longestWaitMs(ServicesHarness& services, const std::function<void()>& work)
{
    auto busy = std::async(std::launch::async, work);
    long longest = 0;
    while (busy.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        const auto start = Clock::now();
        EXPECT_EQ(services.api("get_data_state").status, 200);
        longest = std::max<long>(
            longest, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    }
    busy.get();
    return longest;
}

} // namespace

TEST(ServicesHostileInput, AFormOfMillionsOfFieldsIsRefusedWithoutTheMemoryItWouldCost)
{
    ServicesHarness services;
    std::string body;
    body.reserve(8 * 1024 * 1024);
    while (body.size() + 2 <= 8 * 1024 * 1024 - 16)
        body += "a&";
    for (const std::string& action : {"insert_user", "get_data_state"}) {
        HttpReply reply = services.post(kIndex + ServicesHarness::deviceQuery() + "&action=" + action, body,
                                        "application/x-www-form-urlencoded", {{"x-api-key", kTestApiKey}});
        EXPECT_EQ(reply.status, 400) << action;
        EXPECT_EQ(reply.json()["error"], "too_many_fields") << action;
    }
    // The body itself is held once or twice over; millions of pairs built from it cost hundreds of MB.
    EXPECT_LT(procStatus(services.pid(), "VmHWM"), 80 * 1024);
    Fields fields;
    for (int i = 0; i < 300; ++i)
        fields.push_back({"k" + std::to_string(i), "v"});
    EXPECT_EQ(services.api("get_data_state", fields).json()["error"], "too_many_fields");
    EXPECT_EQ(services.api("get_data_state").status, 200);
}

TEST(ServicesHostileInput, AManyKeyAccountRecordIsRefusedWhileOtherClientsAreAnswered)
{
    ServicesHarness services;
    // 150,000 keys in 1.6 MB: the insertion-ordered parse compares every key with all before it.
    std::string user = R"({"UserName":"many","Pwd":"pw","type":"signup")";
    for (int i = 0; i < 150000; ++i)
        user += ",\"" + std::to_string(i) + "\":1";
    user += "}";
    ASSERT_GT(user.size(), 1500000u);
    Json reply;
    const long waited = longestWaitMs(services, [&] {
        for (int i = 0; i < 3; ++i)
            reply = services.apiPost("insert_user", {{"jewels", "0"}, {"data_user", user}}).json();
    });
    EXPECT_EQ(reply["result"], 0);
    EXPECT_EQ(reply["error"], "data_user");
    // A loose bound: the machine may be busy, but no client waits out a parse of seconds.
    EXPECT_LT(waited, 1000);
    EXPECT_EQ(signUp(services, "few")["result"], 1);
}

TEST(ServicesHostileInput, ATenThousandRecordSyncIsMergedWhileOtherClientsAreAnswered)
{
    ServicesHarness services;
    Json records = Json::array();
    for (int i = 0; i < 10000; ++i)
        records.push_back({{"IdMusic", std::to_string(i % 3 + 1 + (i % 2) * 1000)},
                           {"IsUnlock", 1},
                           {"IsPlay", i},
                           {"star", i % 4},
                           {"score", i},
                           {"scorecomplete", i},
                           {"level", 1},
                           {"IsUpdate", 1}});
    Json reply;
    const long waited = longestWaitMs(services, [&] {
        reply = signUp(services, "syncer", {{"data_scores", dumpJson(records)}});
    });
    ASSERT_EQ(reply["result"], 1);
    EXPECT_LT(waited, 1000);
    // Only the catalogue's songs are kept, each merged to its best values.
    ASSERT_EQ(reply["scores"].size(), 3u);
    for (const Json& record : reply["scores"]) {
        const std::map<std::string, int> best = {{"1", 9996}, {"2", 9994}, {"3", 9998}};
        EXPECT_EQ(record["IsPlay"], best.at(record["IdMusic"])) << record.dump();
        EXPECT_FALSE(record.contains("IsUpdate"));
    }
    Json ranking =
        services.api("get_scores_by_music2", {{"IdMusic", "1"}, {"type", "all"}, {"limitStart", "0"}}).json();
    ASSERT_EQ(ranking["list_data"].size(), 1u);
    EXPECT_EQ(ranking["list_data"][0]["Score"], 9996);
}

TEST(ServicesHostileInput, ScoresNoRunCanReachAndSongsOutsideTheCatalogueAreNotRanked)
{
    ServicesHarness services({}, withRealChart);
    const std::int64_t bound =
        *maxRunScore(readBytes(TAMBREL_SOURCE_DIR "/assets/songs/morning-lanterns.mid"));
    ASSERT_LT(bound, kMaxScoreUnknownChart);
    Json user = signUp(services, "forger")["user"];
    auto send = [&](const std::string& idMusic, const std::string& score) {
        return services
            .apiPost("get_scores_by_music", {{"limitStart", "0"},
                                             {"IdMusic", idMusic},
                                             {"Score", score},
                                             {"Star", "3"},
                                             {"UserId", user["UserId"]},
                                             {"Pwd", user["Pwd"]}})
            .json();
    };
    for (const std::string& forged :
         std::vector<std::string>{"9223372036854775807", "1000000000000000", std::to_string(bound + 1)})
        EXPECT_TRUE(send("1", forged)["list_data"].empty()) << forged;
    EXPECT_TRUE(send("999", "10")["list_data"].empty());
    EXPECT_TRUE(services.api("get_scores_by_music2", {{"IdMusic", "999"}, {"limitStart", "0"}})
                    .json()["list_data"]
                    .empty());

    // The same through a sign-in sync, and a record for an unknown song.
    Json synced =
        signUp(services, "syncforger",
               {{"data_scores", dumpJson(Json::array({{{"IdMusic", "2"}, {"score", 1000000000000000}},
                                                      {{"IdMusic", "77"}, {"score", 5}}}))}});
    EXPECT_TRUE(synced["scores"].empty()) << synced.dump();
    EXPECT_TRUE(services.api("get_top_leaderboard", {{"limitStart", "0"}}).json()["list_data"].empty());

    // A score within what the chart allows ranks as before.
    Json fair = send("1", std::to_string(bound));
    ASSERT_EQ(fair["list_data"].size(), 1u);
    EXPECT_EQ(fair["list_data"][0]["Score"], bound);
}

TEST(ServicesHostileInput, ABoundCoversAPerfectRunOfEveryDemoSong)
{
    for (const auto& entry : std::filesystem::directory_iterator(TAMBREL_SOURCE_DIR "/assets/songs")) {
        if (entry.path().extension() != ".mid")
            continue;
        std::optional<std::int64_t> bound = maxRunScore(readBytes(entry.path()));
        ASSERT_TRUE(bound) << entry.path();
        // Even the shortest demo song gives hundreds of landings on the beat in a row.
        EXPECT_GT(*bound, 10000) << entry.path();
        EXPECT_LT(*bound, kMaxScoreUnknownChart) << entry.path();
    }
    EXPECT_FALSE(maxRunScore(std::vector<std::uint8_t>{'M', 'T', 'h', 'd'}));
}

TEST(ServicesHostileInput, ValuesWrittenToTheLogCannotStartALineOfTheirOwn)
{
    ServicesHarness services;
    HttpReply click =
        services.get("/zelvaneads/clickads?appid=a&adType=3%0Aforged%20line&unit_id=9%0D%0Aforged2",
                     {{"x-api-key", kTestApiKey}});
    EXPECT_EQ(click.status, 200);
    services.api("no%0Aforged3");
    services.stop();
    std::istringstream log(services.stderrText());
    std::string line;
    bool sawClick = false;
    while (std::getline(log, line)) {
        EXPECT_NE(line.rfind("forged", 0), 0u) << line;
        sawClick = sawClick ||
                   line.find("house ad click: 3\\x0Aforged line 9\\x0D\\x0Aforged2") != std::string::npos;
    }
    EXPECT_TRUE(sawClick) << services.stderrText();
}
