// A whole headless run against a local tambrel-services whose data state allows two continues: the
// withheld player pays both offers in diamonds, the third fall ends the run, and the data folder
// keeps the run's stars, score and the balance that is left.
#include "AppRun.h"
#include "Library/libString.h"
#include "app/progress/LevelData.h"
#include "app/services/UserController.h"
#include "app/store/Stored.h"
#include "platform/device/Device.h"
#include "platform/json/JSONNode.h"
#include "tools/services/ServicesHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using platform::JSONNode;
using services::test::ServicesHarness;

// Three processes' worth of state meet here: the local services log each request, the game runs as
// a child process, and this test prepares the data folder beforehand and reads it back afterwards.
// The harness must outlive both game runs, because its request log is read again at the end.
TEST(ContinueWithServices, TheThirdFallEndsTheRunAfterTwoPaidContinues)
{
    // The harness's own fixture serves "numSaveMe": 2.
    ServicesHarness services;
    const fs::path dir = services.dir() / "game";
    const fs::path data = dir / "data";
    fs::create_directories(data);
    // The port is known only once the harness is up, so the config is written at run time. The
    // unnamed stream is destroyed at the end of its statement, which closes the file before the
    // game reads it.
    const std::string base = "http://127.0.0.1:" + std::to_string(services.port());
    std::ofstream(dir / "config.json")
        << R"({"UrlServers": [{"index": 0, "name": "sv2", "server": ")" << base
        << R"(/sv2/api/"}, {"index": 1, "name": "sv1", "server": ")" << base
        << R"(/sv1/api/"}], "X_API_KEY": ")" << services::test::kTestApiKey << R"("})";

    // A guest with ten diamonds on the device.
    platform::Device::SetDataPath(data.string());
    // The data path has to be set before the load, and the balance stored before the launch: the
    // game shares no memory with this test, only the folder passed as --data-dir.
    Stored::Load();
    UserController::SetDiamonds(10, true);

    const fs::path report = dir / "report.json";
    const std::string command = std::string(TAMBREL_BINARY_DIR) + "/bin/tambrel --headless --data-dir " +
                                data.string() + " --config " + (dir / "config.json").string() +
                                " --song 1 --withhold-input --report " + report.string() + " > " +
                                (dir / "log.txt").string() + " 2>&1";
    // std::system returns a wait status, not an exit code, so WIFEXITED must hold before
    // WEXITSTATUS means anything.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << e2e::readFile(dir / "log.txt");
    const JSONNode run = JSONNode::Parse(e2e::readFile(report));
    ASSERT_TRUE(run.IsObject()) << e2e::readFile(dir / "log.txt");
    EXPECT_TRUE(run.Get("gameOver").AsBool());
    EXPECT_FALSE(run.Get("completed").AsBool());
    // Two falls are bought back and the third finds no continue left: 2 + 1 = 3.
    EXPECT_EQ(run.Get("falls").AsInt(), 3) << run.ToString();

    // Two offers were paid, 1 and then 2 diamonds, each reported to the server.
    const JSONNode log = JSONNode::Parse(services.get("/__admin/requests").body);
    // A logged form is a list of name and value pairs. The "jewels" value is the balance left, not
    // the price: 10 - 1 = 9, then 9 - 2 = 7.
    std::vector<std::string> jewels;
    for (const JSONNode& entry : log.Children())
        if (entry.Get("action").Value() == "update_jewel")
            for (const JSONNode& field : entry.Get("form").Children())
                if (field.At(0).Value() == "jewels")
                    jewels.push_back(field.At(1).Value());
    EXPECT_EQ(jewels, (std::vector<std::string>{"9", "7"}));

    const JSONNode save = e2e::showSave(data);
    ASSERT_TRUE(save.IsObject());
    const JSONNode app = save.Get("app data").Get("content");
    // The save holds the balance as Base64 of its decimal text, so the expected value is encoded
    // the same way.
    EXPECT_EQ(app.Get("numDiamonds").Value(), Library::libString::Base64Encode("7"));
    const JSONNode progress = save.Get("song progress").Get("content");
    // Stays none when no record has the song's id, which the assertion below catches before any
    // field is compared.
    JSONNode song;
    for (int i = 0; i < progress.Count(); ++i)
        if (progress.At(i).Get("IdMusic").Value() == "1")
            song = progress.At(i);
    ASSERT_FALSE(song.IsNone()) << progress.ToString();
    EXPECT_EQ(song.Get("star").AsInt(), run.Get("stars").AsInt());
    EXPECT_EQ(song.Get("score").AsInt(), run.Get("score").AsInt());
    EXPECT_EQ(song.Get("IsPlay").AsInt(), 1);

    // Watched again, the run takes both continues it paid for and spends nothing of the watcher's.
    const std::string watch = std::string(TAMBREL_BINARY_DIR) + "/bin/tambrel --headless --data-dir " +
                              data.string() + " --config " + (dir / "config.json").string() + " --replay " +
                              (data / "replays" / "last.json").string() + " --report " + report.string() +
                              " > " + (dir / "log.txt").string() + " 2>&1";
    const int watched = std::system(watch.c_str());
    ASSERT_TRUE(WIFEXITED(watched));
    ASSERT_EQ(WEXITSTATUS(watched), 0) << e2e::readFile(dir / "log.txt");
    const JSONNode again = JSONNode::Parse(e2e::readFile(report));
    EXPECT_TRUE(again.Get("replayMatched").AsBool()) << again.ToString();
    EXPECT_EQ(again.Get("falls").AsInt(), 3) << again.ToString();
    EXPECT_EQ(e2e::showSave(data).Get("app data").Get("content").Get("numDiamonds").Value(),
              Library::libString::Base64Encode("7"));
    // The log covers both game runs. The first left two jewel updates, so a total still at 2 means
    // the replay sent none.
    int jewelRequests = 0;
    for (const JSONNode& entry : JSONNode::Parse(services.get("/__admin/requests").body).Children())
        jewelRequests += entry.Get("action").Value() == "update_jewel";
    EXPECT_EQ(jewelRequests, 2);
}
