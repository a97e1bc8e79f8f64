// A whole headless run against a local tambrel-services whose ads rules serve rewarded videos from
// the AdMob stand-in: the player has no diamonds, falls, taps the video option, closes the stand-in
// video view (which pays the reward) and the run goes on to a second fall.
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

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A touch down and up at (x, y) screen pixels from the bottom left, at t seconds.
void tap(JSONNode& script, double t, int x, int y)
{
    for (bool down : {true, false}) {
        JSONNode touch = JSONNode::NewObject();
        touch.Add("t", t + (down ? 0 : 0.05));
        touch.Add("finger", 0);
        touch.Add("x", x);
        touch.Add("y", y);
        touch.Add("down", down);
        script.Add(touch);
    }
}

JSONNode runWith(const ServicesHarness& services, const fs::path& dir, const JSONNode& script)
{
    fs::create_directories(dir / "data");
    const std::string base = "http://127.0.0.1:" + std::to_string(services.port());
    JSONNode config =
        JSONNode::Parse(R"({"sdk": {"admob": {"initAfterSeconds": 0.5, "readyAfterSeconds": 1}}})");
    JSONNode servers = JSONNode::NewArray();
    servers.Add(JSONNode::Parse(R"({"index": 0, "name": "sv2", "server": ")" + base + R"(/sv2/api/"})"));
    servers.Add(JSONNode::Parse(R"({"index": 1, "name": "sv1", "server": ")" + base + R"(/sv1/api/"})"));
    config.Add("UrlServers", servers);
    config.Add("X_API_KEY", services::test::kTestApiKey);
    config.Add("MediaBaseUrl", base + "/api/");
    config.Add("AdsUrlServer", base + "/adsmanager");
    config.Add("ZelvaneAdsUrlServer", base + "/zelvaneads");
    std::ofstream(dir / "config.json") << config.ToString();
    std::ofstream(dir / "script.json") << script.ToString();
    const std::string command = std::string(TAMBREL_BINARY_DIR) + "/bin/tambrel --headless --data-dir " +
                                (dir / "data").string() + " --config " + (dir / "config.json").string() +
                                " --song 1 --script " + (dir / "script.json").string() + " --report " +
                                (dir / "report.json").string() + " > " + (dir / "log.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readText(dir / "log.txt");
    return JSONNode::Parse(readText(dir / "report.json"));
}

} // namespace

TEST(RewardedContinue, TheVideoOptionPaysTheContinueAndTheRunGoesOn)
{
    ServicesHarness services({}, [](const fs::path& dir) {
        std::ofstream(dir / "fixture/ads_rules.json")
            << R"({"data": {"admob": {"adStatus": 1, "adType": 7}}, "app": {"priority_rewardedVideo": 3}})";
    });
    // Start, then no hop: the piece falls at the first gap a little after 4 s and the offer opens.
    JSONNode script = JSONNode::NewArray();
    tap(script, 1.5, 360, 300);
    tap(script, 5.0, 360, 400);  // the offer's video button
    tap(script, 7.5, 650, 1210); // the stand-in video view's close button
    tap(script, 8.5, 360, 300);  // the tap that resumes the run
    const JSONNode run = runWith(services, services.dir() / "video", script);
    ASSERT_TRUE(run.IsObject());
    // No diamonds on the device, so only the video could pay for the continue.
    EXPECT_EQ(run.Get("falls").AsInt(), 2) << run.ToString();
    EXPECT_TRUE(run.Get("gameOver").AsBool());

    // Without the video tap the same run ends at its first fall.
    JSONNode declined = JSONNode::NewArray();
    tap(declined, 1.5, 360, 300);
    EXPECT_EQ(runWith(services, services.dir() / "none", declined).Get("falls").AsInt(), 1);
}
