// ZelvaneAds against a real tambrel-services: the inventory and its enciphered cache, the choice
// under installed apps and show limits, preparation, the view with its countdown, and clicks.
#include "AdsFixture.h"

#include "Library/libFile.h"
#include "Plugins/Ads/AdsLimits.h"
#include "Plugins/Ads/Md5.h"
#include "Plugins/Ads/ZelvaneAds.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "platform/video/VideoPlayer.h"
#include "support/Soak.h"

#include <filesystem>

using namespace ads_test;
using Plugins::Ads::DataAds;
using Plugins::Ads::TypesAds;
using Plugins::Ads::ZelvaneAds;
namespace fs = std::filesystem;

namespace {

// These tests start local services with a small inventory, let a ZelvaneAds adapter fetch it, and
// check what the adapter chooses, prepares, shows and reports. A test usually calls Start or
// PrepareClip first, which returns once the "init" event has come, and then goes through Load,
// checkLoaded, Show and closeAds. Events from the adapter collect in a shared list that the tests
// filter by phase, while labels and visibility are read from the view by path. Downloads, ticks
// and closing need frames to run, so outcomes are polled or awaited by advancing time.
DataAds houseData()
{
    // The app id matters: the test that initializes with an empty DataAds ends with isInit false.
    // The language is one that the inventories here give no text for, which lets the countdown
    // test see the English fallback.
    DataAds d;
    d.AppId.android = "tambrel-test";
    d.CountryCodeDevice = "FR";
    d.LanguageDevice = "fr";
    return d;
}

// The argument is pasted in as raw JSON, so it must be a complete value such as "{}". Ids 1 to 3
// sit at indexes 0 to 2, and it is the index that getIndexAds returns.
std::string threeInterstitials(const std::string& app)
{
    return R"({"app": )" + app + R"(, "data": {"interstitial": [
        {"Id": 1, "AppName": "One", "isStatic": true, "Package": "com.one"},
        {"Id": 2, "AppName": "Two", "isStatic": true, "Package": "com.two"},
        {"Id": 3, "AppName": "Three", "isStatic": true, "Package": "com.three"}]}})";
}

class ZelvaneAdsTest : public AdsFixture {
protected:
    // The adapter started against the services, after its "init".
    void Start(const std::string& inventory)
    {
        // Only icon.png is put in the media folder, so a test that names another file there gets a
        // failed download.
        StartServices(R"({"app": {}})", inventory,
                      [](const fs::path& dir) { writeText(dir / "fixture/house_ads/icon.png", pixelPng()); });
        // The adapter is initialized after the services are up, because its first fetch needs them
        // to answer.
        house.Initialize(houseData(), [this](const EventAds& e) { heard.push_back(e); });
        // A failed ASSERT returns from Start alone, not from the test that called it, so the lines
        // after the call still run.
        ASSERT_TRUE(RunUntil([this] { return !phases("init").empty(); }));
    }

    // Gives one entry for each event of the phase, in order of arrival: the type's name, with "
    // error" added when the event carries an error, as in "rewardedVideo error". An empty result
    // means that no such event has come yet, which is what the RunUntil conditions poll for.
    std::vector<std::string> phases(const std::string& phase) const
    {
        std::vector<std::string> out;
        for (const EventAds& e : heard)
            if (e.Phase == phase)
                out.push_back(Plugins::Ads::TypeName(e.Type) + (e.isError ? " error" : ""));
        return out;
    }

    std::string text(const char* path) const
    {
        platform::Transform* t = house.view() ? house.view()->transform().Find(path) : nullptr;
        platform::Text* label = t ? t->gameObject().GetComponent<platform::Text>() : nullptr;
        return label ? label->text : "<none>";
    }

    // False can also mean that there is no view or nothing at the path, so a false result does not
    // by itself show that the object exists.
    bool active(const char* path) const
    {
        platform::Transform* t = house.view() ? house.view()->transform().Find(path) : nullptr;
        return t && t->gameObject().activeSelf();
    }

    // A 1x1 PNG, so the pictures decode.
    static std::string pixelPng()
    {
        static const unsigned char png[] = {
            0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
            0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
            0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
            0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
        // The length is passed explicitly because the bytes include zeros; a string built from the
        // pointer alone would end at the first one.
        return std::string(reinterpret_cast<const char*>(png), sizeof png);
    }

    // The adapter under test, one for each test since the fixture is built anew. Its view() is
    // null again one frame after closeAds.
    ZelvaneAds house;
    // Events of every phase in the order they came. A test that checks positions clears it first,
    // so that earlier events do not shift them.
    std::vector<EventAds> heard;
};

TEST_F(ZelvaneAdsTest, TheInventoryIsFetchedAndKeptEnciphered)
{
    Start(threeInterstitials(R"({"isSenquenceInterstitial": false})"));
    EXPECT_TRUE(house.isInit);
    EXPECT_EQ(house.InfoAds.Get("data").Get("interstitial").Count(), 3);
    // The cache file's name is the MD5 digest of this word; the tests that plant a file or expect
    // none of the data in it build the same name.
    const std::string name = Plugins::Ads::Md5::Hash("zelvane_ads");
    const JSONNode file = Library::libFile::LoadFileJson(name);
    // Reading through libFile and finding the second ad shows that the stored file can be read
    // back, not merely that it exists.
    EXPECT_EQ(file.Get("InfoAds").Get("data").Get("interstitial").At(1).Get("AppName"), "Two");
    EXPECT_TRUE(fs::is_directory(platform::Device::CachePath() + "/zelvaneads"));
}

// An inventory reply over its cap is cut off like a lost connection: nothing of it is taken or
// kept, and "init" still comes.
TEST_F(ZelvaneAdsTest, AnInventoryOverItsCapIsNotTaken)
{
    // The limits are shared by the whole process, so they are lowered before Start, whose fetch
    // has to meet them, and put back straight after it for the tests that follow.
    const Plugins::Ads::AdsLimits before = Plugins::Ads::AdsLimits::Current();
    Plugins::Ads::AdsLimits small = before;
    // 64 bytes is less than the three-ad inventory takes, so the cap is reached partway through
    // the reply.
    small.maxReplyBytes = 64;
    Plugins::Ads::AdsLimits::Configure(small);
    Start(threeInterstitials(R"({"isSenquenceInterstitial": false})"));
    Plugins::Ads::AdsLimits::Configure(before);
    EXPECT_TRUE(house.isInit);
    EXPECT_TRUE(house.InfoAds.Get("data").IsNone());
    EXPECT_TRUE(Library::libFile::LoadFileJson(Plugins::Ads::Md5::Hash("zelvane_ads"))
                    .Get("InfoAds")
                    .Get("data")
                    .IsNone());
}

TEST_F(ZelvaneAdsTest, AFailedFetchKeepsTheCachedInventoryAndStillSendsInit)
{
    // Builds the file in the shape the adapter itself reads: the inventory under "InfoAds" and the
    // show counts under "countShow".
    JSONNode cached = JSONNode::NewObject();
    cached.Add("InfoAds", JSONNode::Parse(threeInterstitials("{}")));
    cached.Add("countShow", JSONNode::NewObject());
    Library::libFile::SaveFileJson(Plugins::Ads::Md5::Hash("zelvane_ads"), cached);
    // No inventory is given to the services here, so the three ads checked below can only come
    // from the cached file.
    StartServices(R"({"app": {}})");
    // The fault is set once the services answer but before Initialize, so that the first inventory
    // request already gets the 500.
    ASSERT_EQ(services->postJson("/__admin/faults", R"([{"action": "house_ads", "status": 500}])").status,
              200);
    house.Initialize(houseData(), [this](const EventAds& e) { heard.push_back(e); });
    ASSERT_TRUE(RunUntil([this] { return !phases("init").empty(); }));
    EXPECT_EQ(house.InfoAds.Get("data").Get("interstitial").Count(), 3);
}

TEST_F(ZelvaneAdsTest, ACorruptInventoryFileReadsAsAbsent)
{
    // The bad file has to be in place before Initialize reads it. With no app id no services are
    // needed, and the file is the only possible source of an inventory.
    writeText(platform::Device::DataPath() + "/" + Plugins::Ads::Md5::Hash("zelvane_ads"),
              "not a cipher text at all");
    ZelvaneAds offline;
    DataAds noId;
    offline.Initialize(noId);
    // The unreadable file leaves an empty inventory, and both the readiness check and Show answer
    // false rather than fail on the absent lists.
    EXPECT_EQ(offline.InfoAds.Count(), 0);
    EXPECT_FALSE(offline.isInit);
    EXPECT_FALSE(offline.checkLoaded(TypesAds::interstitial));
    EXPECT_FALSE(offline.Show(TypesAds::interstitial));
}

TEST_F(ZelvaneAdsTest, InOrderChoicesWalkTheListThenRefill)
{
    // The flag is present but false, and the list is still walked in order; the random test leaves
    // the flag out altogether.
    Start(threeInterstitials(R"({"isSenquenceInterstitial": false})"));
    std::vector<int> picks;
    for (int i = 0; i < 4; ++i)
        picks.push_back(house.getIndexAds(TypesAds::interstitial, true));
    // Each pick leaves the pool. After 0, 1 and 2 it is empty and is filled again, so the fourth
    // pick is 0.
    EXPECT_EQ(picks, (std::vector<int>{0, 1, 2, 0}));
}

TEST_F(ZelvaneAdsTest, RandomChoicesLeaveTheLastAdOfACycleLast)
{
    Start(threeInterstitials("{}"));
    // A fixed seed makes the sequence of draws the same on each run.
    AdsManager::SetRandomSeed(7);
    for (int cycle = 0; cycle < 20; ++cycle) {
        house.getIndexAds(TypesAds::interstitial, true);
        house.getIndexAds(TypesAds::interstitial, true);
        // Only the third pick of each cycle is checked: the first two take indexes 0 and 1 in
        // either order, which leaves 2. Twenty cycles also show that the refill starts a full new
        // cycle.
        EXPECT_EQ(house.getIndexAds(TypesAds::interstitial, true), 2) << cycle;
    }
}

TEST_F(ZelvaneAdsTest, AnInstalledAppIsNeverChosenNorPrepared)
{
    // com.two is the package of the ad at index 1, the one missing from the picks below.
    platform::Settings::Set("sdk", JSONNode::Parse(R"({"packages": {"installed": ["com.two"]}})"));
    Start(threeInterstitials(R"({"isSenquenceInterstitial": true})"));
    std::vector<int> picks;
    for (int i = 0; i < 4; ++i)
        picks.push_back(house.getIndexAds(TypesAds::interstitial, true));
    EXPECT_EQ(picks, (std::vector<int>{0, 2, 0, 2}));
    // Points the current choice at the installed app, which getIndexAds would not return, so that
    // checkLoaded has to refuse it by itself.
    house.variablesState["interstitial"].Set("indexCurrent", 1);
    EXPECT_FALSE(house.checkLoaded(TypesAds::interstitial));
}

TEST_F(ZelvaneAdsTest, AnAdAtItsShowLimitIsNotChosen)
{
    Start(R"({"app": {"isSenquenceInterstitial": 1}, "data": {"interstitial": [
        {"Id": 7, "NumShow": "2", "isStatic": true}, {"Id": 8, "isStatic": true}]}})");
    // Counts are kept by ad type and then by Id as a string. NumShow is the string "2" and is
    // compared as a number, so a count of 2 has reached the limit.
    house.dataFile["countShow"]["interstitial"]["7"] = 2;
    // The walk takes index 0 first, finds Id 7 at its limit and returns -1 instead of going on to
    // the next ad.
    EXPECT_EQ(house.getIndexAds(TypesAds::interstitial, true), -1);
    EXPECT_EQ(house.getIndexAds(TypesAds::interstitial, true), 1); // 7 left the pool all the same
    house.dataFile["countShow"]["interstitial"]["7"] = 1;
    // Index 1 emptied the pool, so it is refilled and starts again at 0. With a count of 1, below
    // 2, Id 7 can be chosen.
    EXPECT_EQ(house.getIndexAds(TypesAds::interstitial, true), 0);
}

TEST_F(ZelvaneAdsTest, ThePerRunLimitFailsPreparationWithAnError)
{
    // The ad is remote, so there is nothing to download and "loaded" has already been sent when
    // Load returns. Its timeClose of "0" spares the test the countdown of thirty that an ad
    // without one gets.
    Start(
        R"({"app": {"numShowReward": "1"}, "data": {"rewardedVideo": [{"Id": 5, "isRemote": true, "timeClose": "0"}]}})");
    ASSERT_TRUE(house.Load(TypesAds::rewardedVideo));
    EXPECT_EQ(phases("loaded"), std::vector<std::string>{"rewardedVideo"});
    ASSERT_TRUE(house.checkLoaded(TypesAds::rewardedVideo));
    ASSERT_TRUE(house.Show(TypesAds::rewardedVideo));
    house.closeAds();
    // The one show allowed by numShowReward is used up, so Load returns false and sends "failed"
    // at once, and neither checkLoaded nor Show gets past the limit.
    EXPECT_FALSE(house.Load(TypesAds::rewardedVideo));
    EXPECT_EQ(phases("failed"), std::vector<std::string>{"rewardedVideo error"});
    EXPECT_FALSE(house.checkLoaded(TypesAds::rewardedVideo));
    EXPECT_FALSE(house.Show(TypesAds::rewardedVideo));
}

TEST_F(ZelvaneAdsTest, AVideoAdDownloadsItsVideoBeforeItIsReady)
{
    Start(
        R"({"app": {}, "data": {"rewardedVideo": [{"Id": 6, "Video": "${BASE}/zelvaneads/media/clip", "Icon": "${BASE}/zelvaneads/media/icon.png"}]}})");
    // True here means only that preparation has begun; the result comes later as a "loaded" or
    // "failed" event.
    ASSERT_TRUE(house.Load(TypesAds::rewardedVideo));
    // Waiting for either event lets a wrong outcome fail at the next check instead of running the
    // wait out.
    ASSERT_TRUE(RunUntil([this] { return !phases("loaded").empty() || !phases("failed").empty(); }));
    // clip is not in the media folder: the download fails, its partial file goes, and the batch fails.
    EXPECT_EQ(phases("failed"), std::vector<std::string>{"rewardedVideo error"});
    const JSONNode ad = house.InfoAds.Get("data").Get("rewardedVideo").At(0);
    EXPECT_FALSE(fs::exists(house.videoPath(ad)));
    // The whole folder is checked, so a partial file left under some other name would be noticed
    // too.
    EXPECT_TRUE(fs::is_empty(platform::Device::CachePath() + "/zelvaneads"));
    // The icon lands in the picture cache under the digest of its address, never in the data folder.
    const std::string icon = ZelvaneAds::picturePath(ad.Get("Icon").Value());
    // The icon is fetched apart from the video, and its arrival is not tied to the "failed" event,
    // so it is awaited separately.
    EXPECT_TRUE(RunUntil([&] { return fs::exists(icon); }));
    EXPECT_FALSE(fs::exists(platform::Device::DataPath() + "/icon.png"));
}

TEST_F(ZelvaneAdsTest, MediaAddressesThatAreNotWebAddressesAreNotFetched)
{
    writeText(root / "secret.mp4", "local file");
    Start(R"({"app": {}, "data": {"rewardedVideo": [{"Id": 6, "Video": "file://)" +
          (root / "secret.mp4").string() + R"("}]}})");
    ASSERT_TRUE(house.Load(TypesAds::rewardedVideo));
    ASSERT_TRUE(RunUntil([this] { return !phases("failed").empty(); }));
    EXPECT_FALSE(fs::exists(platform::Device::CachePath() + "/zelvaneads/secret.mp4"));
}

TEST_F(ZelvaneAdsTest, TheRewardedCountdownRunsThirtyTicksThenCloses)
{
    // There is no timeClose, so the countdown starts at thirty. The description has no "fr" entry
    // for the device's language.
    Start(R"({"app": {}, "data": {"rewardedVideo": [{"Id": 5, "AppName": "Drums", "isRemote": true,
        "Description": {"de": "Trommeln", "en": "Drums for everyone"}, "Icon": "${BASE}/zelvaneads/media/icon.png"}]}})");
    ASSERT_TRUE(house.Show(TypesAds::rewardedVideo));
    EXPECT_EQ(text("Ad/Info/Name"), "Drums");
    EXPECT_EQ(text("Ad/Info/Description"), "Drums for everyone"); // no "fr": the English text
    EXPECT_EQ(text("Ad/Info/ButtonClose/Text"), "30");
    // Every tick of the countdown, as the player sees them, until closing is enabled.
    std::vector<std::string> shown;
    // The condition also does the recording: it runs repeatedly and adds the label only when it
    // differs from the last one kept, so a value shown for many frames is stored once. Nothing is
    // added after closing is enabled, which keeps the final "0" out of the list.
    ASSERT_TRUE(RunUntil([&] {
        if (!house.isCloseEnabled() && (shown.empty() || shown.back() != text("Ad/Info/ButtonClose/Text")))
            shown.push_back(text("Ad/Info/ButtonClose/Text"));
        return house.isCloseEnabled();
    }));
    std::vector<std::string> expected;
    for (int v = 30; v >= 1; --v)
        expected.push_back(std::to_string(v));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(text("Ad/Info/ButtonClose/Text"), "0"); // the 30th tick, hidden as closing is enabled
    EXPECT_GE(platform::Time::time, 30.0f);
    EXPECT_FALSE(active("Ad/Info/ButtonClose/Text"));
    EXPECT_TRUE(active("Ad/Info/ButtonClose/Image"));
    // Drops the events from before the close, so that indexes 0 and 1 are exactly what closeAds
    // sends: "reward" first, then "closed".
    heard.clear();
    house.closeAds();
    EXPECT_EQ(phases("reward"), std::vector<std::string>{"rewardedVideo"});
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].Phase, "closed");
    EXPECT_FALSE(heard[0].Data); // the house network pays no reward data
    // The view goes away with the next frame, not inside closeAds.
    Frame();
    EXPECT_EQ(house.view(), nullptr);
    // The show was counted on this device.
    EXPECT_EQ(house.dataFile.Get("countShow").Get("rewardedVideo").Get("5").AsInt(), 1);
}

TEST_F(ZelvaneAdsTest, AStaticInterstitialClosesAtOnceAndShowsItsPicture)
{
    // Here the description is a plain string, shown as it stands, and the image is a list; other
    // inventories in these tests use an object keyed by language and a single address.
    Start(R"({"app": {}, "data": {"interstitial": [{"Id": 1, "AppName": "Puzzles", "isStatic": true,
        "Description": "Slide", "Image": ["${BASE}/zelvaneads/media/icon.png"]}]}})");
    ASSERT_TRUE(house.Show(TypesAds::interstitial));
    EXPECT_TRUE(house.isCloseEnabled());
    EXPECT_FALSE(active("Ad/Info/ButtonClose/Text"));
    EXPECT_TRUE(active("Ad/BoxVideo/FixWidth/Image"));
    EXPECT_EQ(text("Ad/Info/Description"), "Slide");
    EXPECT_FALSE(house.Show(TypesAds::interstitial)); // one house ad on screen at a time
}

TEST_F(ZelvaneAdsTest, TheCaptionsFollowTheLanguageOfEachShow)
{
    Start(R"({"app": {}, "data": {"interstitial": [{"Id": 1, "AppName": "Puzzles", "isStatic": true,
        "Image": ["${BASE}/zelvaneads/media/icon.png"]}]}})");
    ZelvaneAds::Labels captions{"Install", "Privacy policy"};
    // The function captures the local by reference, so changing captions later changes what the
    // next show reads, without setting labels again.
    ZelvaneAds::labels = [&captions] { return captions; };
    ASSERT_TRUE(house.Show(TypesAds::interstitial));
    EXPECT_EQ(text("Ad/Info/ButtonInstall/Text"), "Install");
    EXPECT_EQ(text("Ad/Info/ButtonPolicy/Text"), "Privacy policy");
    house.closeAds();
    // Lets the closed view go before the same ad is shown a second time.
    Frame();
    // The player chose Japanese between two ads.
    captions = {"インストール", "プライバシーポリシー"};
    ASSERT_TRUE(house.Show(TypesAds::interstitial));
    EXPECT_EQ(text("Ad/Info/ButtonInstall/Text"), "インストール");
    EXPECT_EQ(text("Ad/Info/ButtonPolicy/Text"), "プライバシーポリシー");
    house.closeAds();
    // The labels function is static and refers to a local of this test, so it must be cleared
    // before the test returns; a later show would otherwise read a destroyed object.
    ZelvaneAds::labels = {};
}

TEST_F(ZelvaneAdsTest, InstallReportsTheClickOnceAndOpensTheLinkWhileTheCountdownRuns)
{
    Start(R"({"app": {}, "data": {"rewardedVideo": [{"Id": 9, "isRemote": true, "isAnalyticsClick": true,
        "Link": "https://example.com/drums"}]}})");
    ASSERT_TRUE(house.Show(TypesAds::rewardedVideo));
    house.clickAds();
    EXPECT_EQ(phases("clicked"), std::vector<std::string>{"rewardedVideo"});
    EXPECT_TRUE(house.isShow); // closing is not enabled yet
    auto clicks = [this] { return JSONNode::Parse(services->get("/__admin/clicks").body); };
    // The report travels to the services over HTTP, so it is awaited by polling the services' own
    // list of clicks.
    ASSERT_TRUE(RunUntil([&] { return clicks().Count() == 1; }));
    // Half a second more gives a second report time to arrive; the count is then checked again and
    // must still be 1.
    Advance(0.5);
    const JSONNode list = clicks();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0).Get("unit_id"), "9");
    EXPECT_EQ(list.At(0).Get("adType"), "rewardedVideo");
    EXPECT_EQ(list.At(0).Get("appid"), "tambrel-test");
    EXPECT_EQ(platform::Device::OpenedURLs(), std::vector<std::string>{"https://example.com/drums"});
}

// A video ad whose clip is served under the name given: prepared (downloaded), then shown.
class ZelvaneVideoTest : public ZelvaneAdsTest {
protected:
    // The ad's clip as the adapter keeps it.
    std::string clipPath() const
    {
        // Needs an inventory with a rewarded ad in it, so it is called only after PrepareClip has
        // run.
        return house.videoPath(house.InfoAds.Get("data").Get("rewardedVideo").At(0));
    }

    // Serves the clip and lets the adapter prepare the ad; true once it is ready.
    bool PrepareClip(const std::string& clipBytes)
    {
        // The clip's name contains a space, so the download also covers an address that needs
        // escaping. The ad has a picture besides the video, which the view falls back on, and a
        // countdown of 3.
        StartServices(
            R"({"app": {}})",
            R"({"app": {}, "data": {"rewardedVideo": [{"Id": 6, "AppName": "Drums", "timeClose": "3",
                          "Video": "${BASE}/zelvaneads/media/drums clip.mp4", "Image": "${BASE}/zelvaneads/media/icon.png"}]}})",
            [clipBytes](const fs::path& dir) {
                writeText(dir / "fixture/house_ads/icon.png", pixelPng());
                writeText(dir / "fixture/house_ads/drums clip.mp4", clipBytes);
            });
        house.Initialize(houseData(), [this](const EventAds& e) { heard.push_back(e); });
        EXPECT_TRUE(RunUntil([this] { return !phases("init").empty(); }));
        // Before Load the clip is not on the disk, so the ad must not count as ready. These checks
        // are EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_FALSE(house.checkLoaded(TypesAds::rewardedVideo));
        EXPECT_TRUE(house.Load(TypesAds::rewardedVideo));
        EXPECT_TRUE(RunUntil([this] { return !phases("loaded").empty() || !phases("failed").empty(); }));
        // Both signs are required: the "loaded" event and the adapter's own readiness check.
        return !phases("loaded").empty() && house.checkLoaded(TypesAds::rewardedVideo);
    }
    void StartWithClip(const std::string& clipBytes, const std::function<void()>& beforeShow = {})
    {
        ASSERT_TRUE(PrepareClip(clipBytes));
        ASSERT_TRUE(fs::exists(clipPath()));
        // The hook runs after the ad is known to be ready and before it is shown, the only point
        // at which a test can alter the kept file. An empty function is skipped, as calling one
        // would throw.
        if (beforeShow)
            beforeShow();
        ASSERT_TRUE(house.Show(TypesAds::rewardedVideo));
    }
    static std::string drumsClip()
    {
        // Opened in binary mode so that no byte of the clip is translated on any platform.
        std::ifstream clip(TAMBREL_SOURCE_DIR "/assets/fixture/house_ads/drums-clip.mp4", std::ios::binary);
        return {std::istreambuf_iterator<char>(clip), std::istreambuf_iterator<char>()};
    }
    platform::VideoPlayer* player() const
    {
        // Unlike text and active, this does not test the view for null, so it may be called only
        // while an ad is on screen.
        platform::Transform* t = house.view()->transform().Find("Ad/BoxVideo/FixWidth/Video/VideoPlayer");
        return t ? t->gameObject().GetComponent<platform::VideoPlayer>() : nullptr;
    }
};

TEST_F(ZelvaneVideoTest, TheVideoPlaysThenGivesWayToThePicture)
{
    StartWithClip(drumsClip());
    ASSERT_NE(player(), nullptr);
    EXPECT_TRUE(player()->isPlaying());
    EXPECT_TRUE(active("Ad/BoxVideo/FixWidth/Video"));
    EXPECT_FALSE(active("Ad/BoxVideo/FixWidth/Image"));
    Advance(1);
    EXPECT_GT(player()->framesShown(), 20);
    // 6.5 seconds have now passed since the show, which is enough for the clip to end.
    Advance(5.5);
    EXPECT_FALSE(active("Ad/BoxVideo/FixWidth/Video"));
    EXPECT_TRUE(active("Ad/BoxVideo/FixWidth/Image"));
    EXPECT_TRUE(house.isCloseEnabled()); // its 3 s countdown ended long ago
}

// The player leaves the house ad open: its clip plays out, the picture takes its place and the
// view stands for ten minutes of game time with nothing in it growing.
TEST_F(ZelvaneVideoTest, AViewLeftOpenForTenMinutesHoldsItsMemoryObjectsAndWork)
{
    StartWithClip(drumsClip());
    const auto step = [] {
        testing_support::StepFrame(1.0 / 60);
        platform::Http::Poll();
    };
    // 3600 frames, one minute of game time, let the clip end and the countdown run out, so that
    // the measured stretch starts from a settled view.
    for (int i = 0; i < 60 * 60; ++i)
        step();
    ASSERT_TRUE(active("Ad/BoxVideo/FixWidth/Image"));
    ASSERT_TRUE(house.isCloseEnabled());
    // 32400 frames at 60 a second are nine minutes, which with the first one make ten.
    testing_support::ExpectSteadyOver(9 * 60 * 60, step);
    EXPECT_TRUE(house.isShow);
}

// What is served as a clip but is no video, or declares frames larger than the limits allow, is
// deleted and the ad is not ready: it is never shown from a file that cannot play.
TEST_F(ZelvaneVideoTest, AClipThatIsNoVideoIsNotKept)
{
    // The download itself succeeds here; it is the content that fails, and PrepareClip returns
    // false because "failed" comes instead of "loaded".
    EXPECT_FALSE(PrepareClip("this is no video, only bytes with an mp4 name"));
    EXPECT_EQ(phases("failed"), std::vector<std::string>{"rewardedVideo error"});
    EXPECT_FALSE(fs::exists(clipPath()));
    EXPECT_TRUE(fs::is_empty(platform::Device::CachePath() + "/zelvaneads"));
}

TEST_F(ZelvaneVideoTest, AClipWhoseFramesExceedTheLimitsIsNotKept)
{
    const Plugins::Ads::AdsLimits before = Plugins::Ads::AdsLimits::Current();
    Plugins::Ads::AdsLimits limits = before;
    // The clip's frames are larger than 16 by 16. The limits are set before PrepareClip, since the
    // clip is checked during preparation, and restored before the checks.
    limits.maxVideoWidth = limits.maxVideoHeight = 16;
    Plugins::Ads::AdsLimits::Configure(limits);
    EXPECT_FALSE(PrepareClip(drumsClip()));
    Plugins::Ads::AdsLimits::Configure(before);
    EXPECT_EQ(phases("failed"), std::vector<std::string>{"rewardedVideo error"});
    EXPECT_FALSE(fs::exists(clipPath()));
    EXPECT_TRUE(fs::is_empty(platform::Device::CachePath() + "/zelvaneads"));
}

// A kept clip spoiled on the disk afterwards still gives way to the picture when shown.
TEST_F(ZelvaneVideoTest, AVideoThatCannotBeDecodedFallsBackToThePicture)
{
    // The text replaces the clip after checkLoaded has accepted it, so the decoding failure first
    // appears in Show.
    StartWithClip(drumsClip(), [this] { writeText(clipPath(), "this is no video any more"); });
    EXPECT_FALSE(active("Ad/BoxVideo/FixWidth/Video"));
    EXPECT_TRUE(active("Ad/BoxVideo/FixWidth/Image"));
    EXPECT_FALSE(house.isCloseEnabled());
    // Just past the ad's 3 second countdown.
    Advance(3.2);
    EXPECT_TRUE(house.isCloseEnabled()); // the countdown runs all the same
    house.closeAds();
    EXPECT_EQ(phases("closed"), std::vector<std::string>{"rewardedVideo"});
}

TEST_F(ZelvaneAdsTest, FileNamesOfAddresses)
{
    struct Case {
        const char* url;
        const char* ext;
        const char* name;
        const char* gotExt;
    };
    // The wanted extension is added when the address does not end in it, so "pic.jpeg" becomes
    // "pic.jpeg.png", and it is not doubled on "clip.mp4". The bare name "banner.jpg" keeps its
    // own extension, and an empty address gives an empty name with the wanted extension.
    for (const Case& c : std::vector<Case>{{"https://h/a/clip.mp4", ".mp4", "clip.mp4", ".mp4"},
                                           {"https://h/a/clip", ".mp4", "clip.mp4", ".mp4"},
                                           {"https://h/a/clip", ".png", "clip.png", ".png"},
                                           {"https://h/a/pic.jpeg", ".png", "pic.jpeg.png", ".png"},
                                           {"banner.jpg", ".png", "banner.jpg", ".jpg"},
                                           {"", ".png", "", ".png"}}) {
        auto [name, ext] = ZelvaneAds::getFilenameByUrl(c.url, c.ext);
        EXPECT_EQ(name, c.name) << c.url;
        EXPECT_EQ(ext, c.gotExt) << c.url;
    }
}

TEST_F(ZelvaneAdsTest, QueryStringsKeepTheirOrderAndSkipNone)
{
    ZelvaneAds::QueryString get(ZelvaneAds::Method::GET);
    get.Add("appid", "a b&c");
    get.Add("skip", std::nullopt);
    // A pair is dropped when either half is absent, so neither "skip" nor "x" shows up in the
    // result.
    get.Add(std::nullopt, "x");
    get.Add("lang", "fr");
    // GET values are form-encoded: the space becomes "+" and the ampersand "%26", which keeps it
    // from splitting the value in two. The POST form below leaves the space as it is.
    EXPECT_EQ(get.Get(), "appid=a+b%26c&lang=fr");
    ZelvaneAds::QueryString post(ZelvaneAds::Method::POST);
    post.Add("appid", "a b");
    EXPECT_EQ(post.Get(), "appid=a b");
}

} // namespace
