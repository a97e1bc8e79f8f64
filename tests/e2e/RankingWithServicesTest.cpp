// The per-song ranking against a real tambrel-services serving the shipped catalogue and songs: a
// scripted headless run from launch signs up through the login box by object paths, plays a song with
// the built-in player, and the result screen shows the new player's score at its place in the ranking.
#include "AppRun.h"
#include "platform/json/JSONNode.h"
#include "tools/services/ServicesHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using platform::JSONNode;
using services::test::ServicesHarness;

namespace {

constexpr const char* kUserName = "copper_wren";
constexpr const char* kPassword = "Kestrel-run-5521";

std::string tap(double t, const std::string& path)
{
    return R"({"t": )" + std::to_string(t) + R"(, "tap": ")" + path + R"("})";
}

} // namespace

TEST(RankingWithServices, ASongPlayedAfterSigningUpShowsTheNewPlayersRankOnTheResultScreen)
{
    const std::string assets = std::string(TAMBREL_SOURCE_DIR) + "/assets";
    // The fewest hash iterations keep the sign-up inside the headless game's fast clock.
    ServicesHarness services{
        {"--pbkdf2-iterations", "1000", "--catalogue", assets + "/Data", "--media", assets}};
    const fs::path dir = services.dir() / "game";
    const fs::path data = dir / "data";
    fs::create_directories(data);
    const std::string base = "http://127.0.0.1:" + std::to_string(services.port());
    std::ofstream(dir / "config.json") << R"({"UrlServers": [{"index": 0, "name": "sv2", "server": ")" << base
                                       << R"(/sv2/api/"}, {"index": 1, "name": "sv1", "server": ")" << base
                                       << R"(/sv1/api/"}], "X_API_KEY": ")" << services::test::kTestApiKey
                                       << R"(", "MediaBaseUrl": ")" << base << R"(/api/"})";

    // Sign up through the box, then pick the third song on the list (a tap brings it into focus, the
    // next plays it) and let the built-in player finish it. Once the ranking's page has arrived, the
    // back key goes home and then quits the app.
    const std::string box = "Canvas/UILogin/Panel/Box/";
    const std::string song = "Canvas/Tabs/TabContent/songs/SongsTableView/Viewport/Content/Row 4";
    const std::string script =
        "[" + tap(2.5, "Canvas/Header/Player") + ", " + tap(2.8, box + "CreateAccount") + ", " +
        tap(3.0, box + "Username") + R"(, {"t": 3.2, "text": ")" + kUserName +
        R"("}, {"t": 3.4, "key": "Tab"}, {"t": 3.6, "text": ")" + kPassword +
        R"("}, {"t": 3.8, "key": "Return"}, {"t": 3.9, "waitWhile": "Canvas/UIBoxLoading/Panel"}, )" +
        tap(5.5, song) + ", " + tap(6.5, song) +
        R"(, {"t": 114, "waitWhile": "Canvas/UIPanel/Result/Ranking/Leaderboard/ListArea/Loading"},)" +
        R"( {"t": 115, "key": "back"}, {"t": 118, "key": "back"}])";
    std::ofstream(dir / "script.json") << script;
    const std::string command = std::string(TAMBREL_BINARY_DIR) + "/bin/tambrel --headless --data-dir " +
                                data.string() + " --config " + (dir / "config.json").string() + " --script " +
                                (dir / "script.json").string() + " --autoplay --quit-after 600 --report " +
                                (dir / "report.json").string() + " > " + (dir / "log.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << e2e::readFile(dir / "log.txt");
    const JSONNode report = JSONNode::Parse(e2e::readFile(dir / "report.json"));
    ASSERT_TRUE(report.Get("completed").AsBool()) << report.ToString();
    EXPECT_EQ(report.Get("scene").Value(), "Menu") << report.ToString();
    const int score = report.Get("score").AsInt();
    ASSERT_GT(score, 0);

    // The result screen sent the run's score under the new account.
    bool sent = false;
    const JSONNode requests = JSONNode::Parse(services.get("/__admin/requests").body);
    for (const JSONNode& request : requests.Children())
        if (request.Get("action").Value() == "get_scores_by_music" && request.Get("method").Value() == "POST")
            for (const JSONNode& field : request.Get("form").Children())
                sent = sent || (field.At(0).Value() == "UserName" && field.At(1).Value() == kUserName);
    EXPECT_TRUE(sent) << requests.ToString();

    // The song's ranking on the server holds the score at the place the result screen showed.
    const JSONNode ranking = JSONNode::Parse(
        services.api("get_scores_by_music2", {{"IdMusic", "3"}, {"type", "all"}, {"limitStart", "0"}}).body);
    const JSONNode list = ranking.Get("list_data");
    int place = 0;
    while (place < list.Count() && list.At(place).Get("FullName").Value() != kUserName)
        ++place;
    ASSERT_LT(place, list.Count()) << ranking.ToString();
    EXPECT_EQ(list.At(place).Get("Score").AsInt(), score);
    EXPECT_EQ(report.Get("rank").Value(), "#" + std::to_string(place + 1)) << report.ToString();
}
