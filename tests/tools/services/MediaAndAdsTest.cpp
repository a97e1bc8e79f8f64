// The media host under /api/, the ads rules, the house-ad inventory, its media and click reports.
#include "tools/services/ServicesHarness.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>

using namespace services;
using namespace services::test;

TEST(ServicesMedia, FilesOfTheMediaFolderAreServedAsTheyAre)
{
    ServicesHarness services;
    HttpReply midi = services.get("/api/songs/one.mid");
    EXPECT_EQ(midi.status, 200);
    // The length is given because the literal holds zero bytes: without it the string would stop
    // after "MThd" and the comparison would miss the last four bytes.
    EXPECT_EQ(midi.body, std::string("MThd\0\0\0\6", 8));
    EXPECT_EQ(services.get("/api/songs/none.mid").status, 404);
    EXPECT_EQ(services.get("/api/songs").status, 404) << "a folder is not a file";
}

TEST(ServicesMedia, NoPathLeavesTheMediaFolder)
{
    // The link lies inside the media folder but points out of it. Its path looks harmless as text,
    // so the target has to be considered as well.
    ServicesHarness services({}, [](const std::filesystem::path& dir) {
        std::filesystem::create_symlink(dir / "secret.txt", dir / "media/songs/link.txt");
    });
    // The spellings cover plain and percent-encoded dots, encoded slashes and backslashes, a
    // double slash before an absolute path, the link, and an encoded zero byte before a second
    // extension.
    for (const std::string target :
         {"/api/../secret.txt", "/api/songs/../../secret.txt", "/api/%2e%2e/secret.txt",
          "/api/songs/%2E%2E/%2E%2E/secret.txt", "/api//etc/passwd", "/api/songs%2f..%2f..%2fsecret.txt",
          "/api/songs/link.txt", "/api/songs/one.mid%00.png", "/api/..%5csecret.txt"}) {
        HttpReply reply = services.get(target);
        // Any status but 200 will do, as the paths may be refused for different reasons. The body
        // is searched too, since an error reply could also carry the text.
        EXPECT_NE(reply.status, 200) << target;
        EXPECT_EQ(reply.body.find("outside the media folder"), std::string::npos) << target;
    }
}

TEST(ServicesAds, TheRulesReplyIsTheFixtureFile)
{
    ServicesHarness services;
    HttpReply reply = services.get(
        "/adsmanager/getdata?appid=tambrel&platform=android&deviceid=d&devicename=n&resolution=1x1",
        {{"x-api-key", kTestApiKey}});
    EXPECT_EQ(reply.status, 200);
    // The body is compared as text, not as parsed JSON, so a change in key order or spacing fails
    // too.
    EXPECT_EQ(
        reply.body,
        R"({"data":{"zelvaneAds":{"adStatus":1,"adType":3}},"app":{"priority_rewardedVideo":14},"countryCode":"FR"})");
}

TEST(ServicesAds, TheHouseInventoryPointsAtTheServicesOwnAddress)
{
    ServicesHarness services;
    Json inventory =
        services.get("/zelvaneads/getdata?appid=tambrel&platform=android", {{"x-api-key", kTestApiKey}})
            .json();
    ASSERT_TRUE(inventory["app"].is_object());
    const std::string icon = inventory["data"]["rewardedVideo"][0]["Icon"];
    // The port is known only once the services run, so the expected address is built from it.
    // Cutting this base off the icon's link leaves a path to fetch, which shows that the link
    // leads to a file.
    const std::string base = "http://127.0.0.1:" + std::to_string(services.port());
    EXPECT_EQ(icon, base + "/zelvaneads/media/icon.png");
    EXPECT_EQ(services.get(icon.substr(base.size())).body, "PNGBYTES");
    EXPECT_EQ(services.get("/zelvaneads/media/../config.json").status, 404);

    // Behind a balancer the links name the balancer.
    ServicesHarness behind({"--public-url", "http://games.example:8080/"});
    Json balanced =
        behind.get("/zelvaneads/getdata?appid=tambrel&platform=android", {{"x-api-key", kTestApiKey}}).json();
    // The public URL was given with a trailing slash, yet the link must have a single slash before
    // zelvaneads.
    EXPECT_EQ(balanced["data"]["rewardedVideo"][0]["Icon"],
              "http://games.example:8080/zelvaneads/media/icon.png");
}

TEST(ServicesAds, ClickReportsAreStored)
{
    ServicesHarness services;
    const std::string query =
        "appid=tambrel&adType=rewardedVideo&unit_id=9&platform=android&deviceid=dev+7&devicename=n"
        "&resolution=1x1&CountryCodeDevice=US&CountryLocation=US&LanguageDevice=en&bundleID=b&VersionCode=1";
    HttpReply reply = services.get("/zelvaneads/clickads?" + query, {{"x-api-key", kTestApiKey}});
    EXPECT_EQ(reply.body, R"({"result":1})");
    Json clicks = services.get("/__admin/clicks").json();
    // Stops here unless exactly one click is stored, so the lines below never index an empty list.
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0]["appid"], "tambrel");
    EXPECT_EQ(clicks[0]["adType"], "rewardedVideo");
    EXPECT_EQ(clicks[0]["unit_id"], "9");
    // The query sent dev+7; in a query string the plus stands for a space.
    EXPECT_EQ(clicks[0]["deviceid"], "dev 7");
    EXPECT_NE(services.stderrText().find("house ad click: rewardedVideo 9"), std::string::npos);
}

TEST(ServicesMedia, TheFixtureIsNotServedEvenFromInsideTheMediaFolder)
{
    // The operator's run serves all of assets/, which holds the fixture and its API key.
    ServicesHarness services({"--media", "{dir}"});
    // With the media root one level higher, the song's path gains "media/". This 200 shows the new
    // root is in use, so the 404s below are not due to a wrong folder.
    EXPECT_EQ(services.get("/api/media/songs/one.mid").status, 200);
    for (const std::string target :
         {"/api/fixture/config.json", "/api/fixture/data_state.json", "/api/fixture/../fixture/config.json",
          "/api/fixture/house_ads/icon.png"}) {
        HttpReply reply = services.get(target);
        // The reply is the same 404 a missing file gets, so it does not tell that the fixture is
        // there.
        EXPECT_EQ(reply.status, 404) << target;
        EXPECT_EQ(reply.body.find(kTestApiKey), std::string::npos) << target;
    }
    // House-ad media still come from their own route.
    EXPECT_EQ(services.get("/zelvaneads/media/icon.png").body, "PNGBYTES");
}
