// Scores: progress sync at sign-in, score sends with "rank", and the paged rankings.
#include "tools/services/ServicesHarness.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace services;
using namespace services::test;

namespace {

// Five demo players; with two entries a page their rankings take three pages.
void writePlayers(const std::filesystem::path& dir)
{
    // Passed to the harness as its prepare step, which runs after the default fixture has created
    // this folder and before the service starts. The stream would not create the folder itself.
    std::ofstream(dir / "fixture/players.json") << R"([
        {"FullName": "P1", "scores": [{"IdMusic": "1", "Score": 500, "Star": 3}, {"IdMusic": "2", "Score": 50, "Star": 1}]},
        {"FullName": "P2", "Picture": "http://example.com/p2.png", "scores": [{"IdMusic": "1", "Score": 400, "Star": 2}]},
        {"FullName": "P3", "scores": [{"IdMusic": "1", "Score": 300, "Star": 2}, {"IdMusic": "3", "Score": 900, "Star": 3}]},
        {"FullName": "P4", "scores": [{"IdMusic": "1", "Score": 200, "Star": 1}]},
        {"FullName": "P5", "scores": [{"IdMusic": "1", "Score": 100, "Star": 1}],
         "scores_adventure": [{"IdMusic": "101", "Score": 777, "Star": 3}]}])";
}

// Gives the players in the order of the reply. The reply must hold list_data, because operator[]
// on a const Json does not add a missing key.
std::vector<std::string> names(const Json& reply)
{
    std::vector<std::string> out;
    for (const Json& entry : reply["list_data"])
        out.push_back(entry["FullName"]);
    return out;
}

// Creates an account with the password "pw" and returns the whole reply. The extra fields are
// appended to the form, which lets a test sync records in the same request. The reply's user
// object carries the UserId and the token, under Pwd, that later score sends need.
Json signUp(ServicesHarness& services, const std::string& name, const Fields& extra = {})
{
    Fields form = {{"jewels", "0"},
                   {"data_user", dumpJson(Json{{"UserName", name}, {"Pwd", "pw"}, {"type", "signup"}})}};
    form.insert(form.end(), extra.begin(), extra.end());
    return services.apiPost("insert_user", form).json();
}

} // namespace

TEST(ServicesScores, ASongRankingPagesByLimitStartAndLimit)
{
    ServicesHarness services({"--page-size", "2"}, writePlayers);
    struct Case {
        std::string limitStart;
        std::vector<std::string> names;
        std::optional<int> limit;
    };
    // A reply's limit is the limitStart of the next page: the page from 0 gives 2 and the page
    // from 2 gives 4. The page from 4 holds P5 alone and the page from 9 is past the end, and both
    // must come without a limit.
    for (const Case& c : std::vector<Case>{
             {"0", {"P1", "P2"}, 2}, {"2", {"P3", "P4"}, 4}, {"4", {"P5"}, {}}, {"9", {}, {}}}) {
        Json reply = services
                         .api("get_scores_by_music2",
                              {{"IdMusic", "1"}, {"type", "all"}, {"limitStart", c.limitStart}})
                         .json();
        EXPECT_EQ(names(reply), c.names) << c.limitStart;
        EXPECT_EQ(reply.contains("limit"), c.limit.has_value()) << c.limitStart;
        if (c.limit) {
            EXPECT_EQ(reply["limit"], *c.limit) << c.limitStart;
        }
        // This request sends no score, so there is nothing to rank.
        EXPECT_FALSE(reply.contains("rank"));
    }
    // Index 1 is the second place, P2, the one demo player with a picture.
    Json entry =
        services.api("get_scores_by_music2", {{"IdMusic", "1"}, {"type", "all"}, {"limitStart", "0"}})
            .json()["list_data"][1];
    EXPECT_EQ(entry["FullName"], "P2");
    EXPECT_EQ(entry["Score"], 400);
    EXPECT_EQ(entry["Picture"], "http://example.com/p2.png");
    EXPECT_TRUE(entry["UserId"].is_string());
}

TEST(ServicesScores, TheTopListHasEachPlayersBestSongWithItsCatalogueFields)
{
    ServicesHarness services({"--page-size", "3"}, writePlayers);
    Json first = services.api("get_top_leaderboard", {{"type", "all"}, {"limitStart", "0"}}).json();
    // The bests are P3 900 on song 3, P1 500, P2 400, P4 200 and P5 100. P5's 777 was made on an
    // adventure level; if it counted here, P5 would stand second.
    EXPECT_EQ(names(first), (std::vector<std::string>{"P3", "P1", "P2"}));
    EXPECT_EQ(first["limit"], 3);
    const Json& top = first["list_data"][0];
    EXPECT_EQ(top["Score"], 900);
    EXPECT_EQ(top["IdMusic"], "3");
    // The name, songer and image are not in the players' fixture. They come from the catalogue
    // entry of song 3 in the harness's default files.
    EXPECT_EQ(top["Name"], "Three");
    EXPECT_EQ(top["Songer"], "Band");
    EXPECT_EQ(top["Image"], "songs/three.png");
    // Starts where the first page's limit pointed. Only two of the five players are left, so no
    // further limit is given.
    Json second = services.api("get_top_leaderboard", {{"type", "all"}, {"limitStart", "3"}}).json();
    EXPECT_EQ(names(second), (std::vector<std::string>{"P4", "P5"}));
    EXPECT_FALSE(second.contains("limit"));
}

TEST(ServicesScores, AGuestGetsTheRankingAndTheRankOfTheirScore)
{
    ServicesHarness services({}, writePlayers);
    struct Case {
        std::string score;
        int rank;
    };
    // A rank is one more than the number of scores strictly above. 450 has only P1's 500 above it
    // and ranks 2, while 500 ties with P1 and ranks 1. All five are above 0, which gives 6.
    for (const Case& c : std::vector<Case>{{"1000", 1}, {"500", 1}, {"450", 2}, {"100", 5}, {"0", 6}}) {
        Json reply =
            services.api("get_scores_by_music", {{"limitStart", "0"}, {"IdMusic", "1"}, {"Score", c.score}})
                .json();
        EXPECT_EQ(reply["rank"], c.rank) << c.score;
        EXPECT_EQ(reply["list_data"].size(), 5u);
    }
    // A guest's GET stores nothing.
    EXPECT_EQ(services.api("get_scores_by_music", {{"limitStart", "0"}, {"IdMusic", "1"}, {"Score", "1000"}})
                  .json()["list_data"]
                  .size(),
              5u);
    // A song nobody has played still answers, with an empty list and the first rank. Comparing the
    // whole text also shows that no limit or other key is added.
    Json empty =
        services.api("get_scores_by_music", {{"limitStart", "0"}, {"IdMusic", "404"}, {"Score", "10"}})
            .json();
    EXPECT_EQ(dumpJson(empty), R"({"list_data":[],"rank":1})");
    // Levels keep their own ranking.
    Json level =
        services
            .api("get_scores_by_music_adventure", {{"limitStart", "0"}, {"IdMusic", "101"}, {"Score", "1"}})
            .json();
    EXPECT_EQ(names(level), (std::vector<std::string>{"P5"}));
    // Only P5's 777 on this level is above 1.
    EXPECT_EQ(level["rank"], 2);
}

TEST(ServicesScores, ASignedInSendStoresTheBestScoreAndTheProgressRecord)
{
    ServicesHarness services({}, writePlayers);
    Json user = signUp(services, "ann")["user"];
    // Sends one finished song as a signed-in player. The score travels twice, as the Score field
    // and inside the dataMusic record, and both are built from the same text so that they agree.
    // That text must be a number that fits an int.
    auto send = [&](const std::string& action, const std::string& id, const std::string& score,
                    const std::string& pwd) {
        Fields form = {{"limitStart", "0"},
                       {"IdMusic", id},
                       {"Score", score},
                       {"Star", "2"},
                       {"UserId", user["UserId"].get<std::string>()},
                       {"UserName", "ann"},
                       {"Pwd", pwd},
                       {"Fb_Id", ""},
                       {"Role", "0"}};
        // Only a level send carries the unlocked level, and the sign-in at the end of the test
        // expects to get this 2 back.
        if (action == "get_scores_by_music_adventure")
            form.push_back({"LevelUnlockAdventure", "2"});
        form.push_back({"dataMusic", dumpJson(Json{{"IdMusic", id},
                                                   {"IsUnlock", 1},
                                                   {"IsPlay", 3},
                                                   {"IsViewVideo", 0},
                                                   {"star", 2},
                                                   {"score", std::stoi(score)},
                                                   {"scorecomplete", 0},
                                                   {"level", 1}})});
        return services.apiPost(action, form).json();
    };
    // Sends are authorised by the token from the sign-up reply, not by the password "pw", which is
    // used again only to sign in.
    const std::string token = user["Pwd"];

    Json reply = send("get_scores_by_music", "1", "450", token);
    // 450 falls between P1's 500 and P2's 400, and the reply to the send already includes it.
    EXPECT_EQ(names(reply), (std::vector<std::string>{"P1", "ann", "P2", "P3", "P4", "P5"}));
    EXPECT_EQ(reply["rank"], 2);
    // A lower score later keeps the best one; a forged token stores nothing.
    send("get_scores_by_music", "1", "120", token);
    send("get_scores_by_music", "1", "9999", "not-the-token");
    Json after =
        services.api("get_scores_by_music2", {{"IdMusic", "1"}, {"type", "all"}, {"limitStart", "0"}}).json();
    // If the 9999 had been stored, ann would be first, and if the 120 had replaced her best, she
    // would be behind P4. Second place with 450 rules out both.
    EXPECT_EQ(after["list_data"][1]["FullName"], "ann");
    EXPECT_EQ(after["list_data"][1]["Score"], 450);

    send("get_scores_by_music_adventure", "102", "300", token);
    Json signIn =
        services
            .apiPost("insert_user",
                     {{"jewels", "0"}, {"data_user", R"({"UserName":"ann","Pwd":"pw","type":"signin"})"}})
            .json();
    ASSERT_EQ(signIn["result"], 1);
    // Three sends for song 1, one of them refused, leave a single record. The level's record is
    // listed apart, under scores_adventure.
    ASSERT_EQ(signIn["scores"].size(), 1u);
    EXPECT_EQ(signIn["scores"][0]["IdMusic"], "1");
    // The record kept its 450 although the later send's dataMusic said 120.
    EXPECT_EQ(signIn["scores"][0]["score"], 450);
    EXPECT_EQ(signIn["scores_adventure"][0]["IdMusic"], "102");
    EXPECT_EQ(signIn["LevelUnlockAdventure"], 2);
}

TEST(ServicesScores, SignInMergesTheDevicesRecordsKeepingTheBest)
{
    ServicesHarness services;
    // Song 2 has its star and score as strings, a null IsUpdate and a key of its own, to show what
    // the service changes in a record and what it leaves.
    Json records = Json::parse(R"([
        {"IdMusic": "1", "IsUnlock": 1, "IsPlay": 2, "IsUpdate": null, "IsViewVideo": 0, "star": 2, "score": 300, "scorecomplete": 0, "level": 1},
        {"IdMusic": "2", "IsUnlock": 1, "IsPlay": 1, "IsUpdate": null, "IsViewVideo": 1, "star": "1", "score": "80", "scorecomplete": 0, "level": 1, "extra": "kept"}])");
    Json first = signUp(services, "ann",
                        {{"data_scores", dumpJson(records)},
                         {"data_scores_adventure", R"([{"IdMusic":"101","star":3,"score":50}])"},
                         {"LevelUnlockAdventure", "3"}});
    ASSERT_EQ(first["result"], 1);
    ASSERT_EQ(first["scores"].size(), 2u);
    // The game reads a record by its keys, so their order is not kept.
    EXPECT_EQ(
        ClientJson::parse(dumpJson(first["scores"][1])),
        ClientJson::parse(
            R"({"IdMusic":"2","IsUnlock":1,"IsPlay":1,"IsViewVideo":1,"star":1,"score":80,"scorecomplete":0,"level":1,"extra":"kept"})"))
        << "no IsUpdate, numbers as numbers, other keys kept";
    EXPECT_EQ(first["LevelUnlockAdventure"], 3);

    // A second device signs in with a better score on song 2 and a worse one on song 1.
    Json second =
        services
            .apiPost("insert_user",
                     {{"jewels", "0"},
                      {"data_user", R"({"UserName":"ann","Pwd":"pw","type":"signin"})"},
                      {"data_scores",
                       R"([{"IdMusic":"2","star":3,"score":95},{"IdMusic":"1","star":1,"score":10}])"},
                      {"LevelUnlockAdventure", "1"}},
                     "sv1", "device-2")
            .json();
    ASSERT_EQ(second["scores"].size(), 2u);
    EXPECT_EQ(second["scores"][0]["IdMusic"], "1") << "the first-synced order stays";
    EXPECT_EQ(second["scores"][0]["score"], 300);
    EXPECT_EQ(second["scores"][0]["star"], 2);
    EXPECT_EQ(second["scores"][1]["score"], 95);
    EXPECT_EQ(second["scores"][1]["star"], 3);
    // The second device sent no adventure records, and that must not remove the one stored by the
    // first.
    EXPECT_EQ(second["scores_adventure"][0]["score"], 50);
    EXPECT_EQ(second["LevelUnlockAdventure"], 3) << "the unlocked level never goes back";

    Json ranking =
        services.api("get_scores_by_music2", {{"IdMusic", "2"}, {"type", "all"}, {"limitStart", "0"}}).json();
    EXPECT_EQ(ranking["list_data"][0]["Score"], 95) << "synced bests reach the rankings";
}

TEST(ServicesScores, TheTopListFollowsEachPlayersBestSongAsScoresArrive)
{
    ServicesHarness services({}, writePlayers);
    Json user = signUp(services, "ann")["user"];
    // Ignores the reply, since each step is judged by the top list fetched afterwards.
    auto send = [&](const std::string& action, const std::string& id, int score, int star) {
        services.apiPost(action, {{"limitStart", "0"},
                                  {"IdMusic", id},
                                  {"Score", std::to_string(score)},
                                  {"Star", std::to_string(star)},
                                  {"UserId", user["UserId"].get<std::string>()},
                                  {"Pwd", user["Pwd"].get<std::string>()}});
    };
    // Returns a null Json when ann is not listed. The caller asserts an object first, so a missing
    // entry stops the test before its fields are read.
    auto annsEntry = [&] {
        Json top = services.api("get_top_leaderboard", {{"type", "all"}, {"limitStart", "0"}}).json();
        for (const Json& entry : top["list_data"])
            if (entry["FullName"] == "ann")
                return entry;
        return Json();
    };
    struct Step {
        const char* action;
        const char* id;
        int score, star;
        const char* bestId;
        int bestScore, bestStar;
    };
    // The steps build on one another, as the same player sends them all in this order. In the
    // fourth, a play with 100 points and 3 stars leaves the score at 950 but raises the stars from
    // 2 to 3, so the two bests can come from different plays.
    for (const Step& s : std::vector<Step>{
             {"get_scores_by_music", "1", 450, 1, "1", 450, 1},
             {"get_scores_by_music", "2", 300, 2, "1", 450, 1},              // lower elsewhere: no change
             {"get_scores_by_music", "2", 950, 2, "2", 950, 2},              // better elsewhere takes over
             {"get_scores_by_music", "2", 100, 3, "2", 950, 3},              // the same song's stars follow
             {"get_scores_by_music_adventure", "101", 5000, 3, "2", 950, 3}, // adventure stays out
         }) {
        // Names the step in any failure message, as the checks below are the same lines for all
        // five.
        SCOPED_TRACE(std::string(s.action) + " " + s.id + " " + std::to_string(s.score));
        send(s.action, s.id, s.score, s.star);
        const Json entry = annsEntry();
        ASSERT_TRUE(entry.is_object());
        EXPECT_EQ(entry["IdMusic"], s.bestId);
        EXPECT_EQ(entry["Score"], s.bestScore);
        EXPECT_EQ(entry["Star"], s.bestStar);
    }
}

TEST(ServicesScores, ASyncOfMoreSongsThanOneStatementWritesIsStoredWholeAndMergedAgain)
{
    // A catalogue of 1,201 songs: a sync of every one is written in three statements, the last short.
    constexpr int kSongs = 1201;
    // Replaces the default catalogue of three songs before the service starts. No players' fixture
    // is written, so ann is the only player with scores, which the checks on list sizes and ranks
    // below rely on.
    ServicesHarness services({}, [](const std::filesystem::path& dir) {
        std::ofstream data(dir / "catalogue/data");
        data << R"({"isLoad": false, "date": "2025-06-01 12:00:00", "data": [)";
        for (int song = 1; song <= kSongs; ++song)
            data << (song > 1 ? "," : "") << R"({"IdMusic": ")" << song << R"(", "Name": "Song )" << song
                 << R"(", "Level": "1"})";
        data << "]}";
    });
    // Every song once, in an order of the sync's own, then song 7 again with a better score.
    Json records = Json::array();
    std::vector<std::string> order;
    for (int i = 0; i < kSongs; ++i) {
        // 7 and 1,201 have no common factor, so the products visit every remainder once and each
        // song appears exactly once. The order begins 1, 8, 15 and wraps at i = 172, where 1204 %
        // 1201 + 1 gives song 4.
        const int song = (i * 7) % kSongs + 1;
        order.push_back(std::to_string(song));
        records.push_back({{"IdMusic", order.back()},
                           {"IsUnlock", 1},
                           {"star", song % 4},
                           {"score", song * 10},
                           {"extra", "k" + order.back()}});
    }
    // This second record for song 7 has only a score. Merged within the same sync, it must raise
    // the score to 99999 without adding an entry, and leave the star and extra key of the first.
    records.push_back({{"IdMusic", "7"}, {"score", 99999}});
    Json first = signUp(services, "ann", {{"data_scores", dumpJson(records)}});
    ASSERT_EQ(first["result"], 1);
    ASSERT_EQ(first["scores"].size(), static_cast<size_t>(kSongs));
    for (size_t i = 0; i < order.size(); ++i) {
        const Json& record = first["scores"][i];
        const int song = std::stoi(order[i]);
        ASSERT_EQ(record["IdMusic"], order[i]) << "the first-synced order at " << i;
        // Song 7 would have 70 by the general rule, but the repeated record raised it.
        EXPECT_EQ(record["score"], song == 7 ? 99999 : song * 10) << order[i];
        EXPECT_EQ(record["star"], song % 4) << order[i];
        EXPECT_EQ(record["extra"], "k" + order[i]) << order[i];
    }

    // A second device improves songs on each side of the statements' seams and worsens another.
    const std::vector<int> improved = {std::stoi(order[499]), std::stoi(order[500]), std::stoi(order[1000]),
                                       std::stoi(order[1200])};
    Json better = Json::array();
    for (int song : improved)
        better.push_back({{"IdMusic", std::to_string(song)}, {"score", song * 10 + 5}, {"star", 3}});
    // Position 0 is song 1, stored with 10 points and 1 star. Both values sent here are lower and
    // must be ignored.
    better.push_back({{"IdMusic", order[0]}, {"score", 1}, {"star", 0}});
    Json second = services
                      .apiPost("insert_user",
                               {{"jewels", "0"},
                                {"data_user", R"({"UserName":"ann","Pwd":"pw","type":"signin"})"},
                                {"data_scores", dumpJson(better)}},
                               "sv1", "device-2")
                      .json();
    // The second sync named only five songs, but the reply still lists all of them.
    ASSERT_EQ(second["scores"].size(), static_cast<size_t>(kSongs));
    for (size_t i : {size_t(0), size_t(499), size_t(500), size_t(1000), size_t(1200)}) {
        const Json& record = second["scores"][i];
        const int song = std::stoi(order[i]);
        // Of the positions checked, only 0 was sent with worse values, so it alone must keep its
        // first score and star.
        const bool better = i != 0;
        EXPECT_EQ(record["IdMusic"], order[i]);
        EXPECT_EQ(record["score"], better ? song * 10 + 5 : song * 10) << order[i];
        EXPECT_EQ(record["star"], better ? 3 : song % 4) << order[i];
        EXPECT_EQ(record["extra"], "k" + order[i]) << "the keys a record had are kept";
    }
    Json ranking =
        services.api("get_scores_by_music2", {{"IdMusic", order[1200]}, {"type", "all"}, {"limitStart", "0"}})
            .json();
    ASSERT_EQ(ranking["list_data"].size(), 1u);
    EXPECT_EQ(ranking["list_data"][0]["Score"], std::stoi(order[1200]) * 10 + 5);
    // The counts behind the ranks moved with every song of both syncs: a guest just under ann's
    // best ranks second, one just over it first.
    for (size_t i : {size_t(0), size_t(499), size_t(500), size_t(1000), size_t(1200)}) {
        const int song = std::stoi(order[i]);
        const int best = song == 7 ? 99999 : (i != 0 ? song * 10 + 5 : song * 10);
        // With ann as the only scorer, the rank shows directly whether her best is counted at its
        // present value. For song 1 the guests send 9 and 11. Had the old score stayed counted
        // beside the new one, the guest just under would rank third on an improved song.
        for (const auto& [score, rank] : {std::pair{best - 1, 2}, std::pair{best + 1, 1}}) {
            Json guest =
                services
                    .api("get_scores_by_music",
                         {{"limitStart", "0"}, {"IdMusic", order[i]}, {"Score", std::to_string(score)}})
                    .json();
            EXPECT_EQ(guest["rank"], rank) << "song " << song << ", score " << score;
        }
    }
    // The top list holds ann once, with her best song.
    Json top = services.api("get_top_leaderboard", {{"type", "all"}, {"limitStart", "0"}}).json();
    // The ranking has one row for each player, however many songs they have. Her 99999 on song 7
    // beats every other score, the highest of which is 12010 on song 1201.
    ASSERT_EQ(top["list_data"].size(), 1u);
    EXPECT_EQ(top["list_data"][0]["IdMusic"], "7");
    EXPECT_EQ(top["list_data"][0]["Score"], 99999);
}
