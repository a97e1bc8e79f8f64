// AdsManager against a real tambrel-services: the rules fetch and its cache, the four modes, the
// start and frequency rules, reward and close callbacks, and reloads after failures and shows.
#include "AdsFixture.h"

#include "Library/libFile.h"
#include "Plugins/Ads/Admob.h"
#include "Plugins/Ads/AdsLimits.h"
#include "Plugins/Ads/Md5.h"
#include "Plugins/Ads/UnityAds.h"
#include "Plugins/Ads/ZelvaneAds.h"
#include "platform/sdk/FullScreenAdView.h"
#include "platform/sdk/MobileAds.h"

#include <map>

using namespace ads_test;
using platform::sdk::FullScreenAdView;
using Plugins::Ads::AdsManager;
using Plugins::Ads::TypesAds;

namespace {

// Both arguments are pasted in unescaped, so each must itself be valid JSON. Unless data is given,
// AdMob is the only network the reply names.
std::string rules(const std::string& app, const std::string& data = R"({"admob": {"adStatus": 1}})")
{
    return R"({"data": )" + data + R"(, "app": )" + app + R"(, "countryCode": "FR"})";
}

// A house inventory with one rewarded ad that needs no local video.
const char* const kRemoteInventory =
    R"({"app": {}, "data": {"rewardedVideo": [{"Id": 4, "AppName": "Drums", "isRemote": true, "timeClose": "0"}]}})";

const char* const kAllOn =
    R"({"admob": {"adStatus": 1}, "unityads": {"adStatus": 1}, "zelvaneAds": {"adStatus": 1}})";

using AdsManagerTest = AdsFixture;

// The reply overrides one AdMob unit id, and the configured interstitial id must survive beside
// it. UnityAds and the house network are configured too, but their adStatus of 0 must keep them
// from starting.
TEST_F(AdsManagerTest, TheRulesReplySetsModesIdsAndCountryAndStartsTheNetworksItLeavesOn)
{
    StartServices(
        rules(R"({"priority_rewardedVideo": 3})",
              R"({"admob": {"adStatus": 1, "UnitId": {"android": {"rewardedVideo": "server/rewarded"}}},
                            "unityads": {"adStatus": 0}, "zelvaneAds": {"adStatus": 0}})"));
    AdsManager::Initialize(Configs());
    // The fetch is asynchronous: right after Initialize the request is pending, and the reply can
    // arrive only while frames poll the HTTP client.
    EXPECT_TRUE(AdsManager::isRequestData);
    ASSERT_TRUE(RunUntil([] { return AdsManager::isGetDataSuccess; }));

    EXPECT_EQ(AdsManager::priorityNetwork->rewardedVideo, 3);
    EXPECT_EQ(AdsManager::CountryLocation, "FR");
    EXPECT_EQ(AdsManager::CountryCode, "FR");
    EXPECT_EQ(AdsManager::dataAds["admob"].UnitId.android.rewardedVideo, "server/rewarded");
    EXPECT_EQ(AdsManager::dataAds["admob"].UnitId.android.interstitial, "admob/interstitial");
    EXPECT_FALSE(AdsManager::adapter<Plugins::Ads::UnityAds>("unityads").isInit);
    EXPECT_FALSE(AdsManager::adapter<Plugins::Ads::ZelvaneAds>("zelvaneAds").isInit);
    EXPECT_EQ(AdsManager::dataFile.countStartAds, 1);

    // Having the rules is not enough for a show: AdMob still needs 0.5 s to start and 1 s to load,
    // so this runs further frames.
    ASSERT_TRUE(RunUntil([] { return AdsManager::CheckLoadedRewardedVideo(); }));
    EXPECT_EQ(NetworksOf("init"), std::vector<std::string>{"admob"});
    EXPECT_TRUE(AdsManager::CheckEnabledReward());
    EXPECT_FALSE(AdsManager::CheckLoadedInterstitial());
}

// The counter lives in the data folder, in a file named by the MD5 of "ads", as four raw bytes in
// the machine's own byte order. The test plants a 4 and expects 5 both in memory and on disk as
// soon as Initialize returns, without running a frame.
TEST_F(AdsManagerTest, TheStartCounterGrowsByOneAStart)
{
    StartServices(rules("{}"));
    const std::string path = platform::Device::DataPath() + "/" + Plugins::Ads::Md5::Hash("ads");
    const int32_t four = 4;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&four), sizeof four);
    AdsManager::Initialize(Configs());
    EXPECT_EQ(AdsManager::dataFile.countStartAds, 5);
    std::ifstream in(path, std::ios::binary);
    int32_t stored = 0;
    in.read(reinterpret_cast<char*>(&stored), sizeof stored);
    EXPECT_EQ(stored, 5);
}

// The served and the cached rules both ask for mode 9, so isGetDataSuccess staying false is what
// shows that the fetch failed. The wait is on isRequestData because that flag drops on failure as
// well as on success.
TEST_F(AdsManagerTest, AFailedRulesFetchGoesByTheCachedRules)
{
    StartServices(rules(R"({"priority_rewardedVideo": 9, "start_show": 0})", kAllOn));
    // A first run received and kept these rules; this run's request fails.
    Library::libFile::SaveFileJson(AdsManager::RulesCacheFile(),
                                   JSONNode::Parse(rules(R"({"priority_rewardedVideo": 9})", kAllOn)));
    ASSERT_EQ(services->postJson("/__admin/faults", R"([{"action": "ads_rules", "status": 500}])").status,
              200);
    AdsManager::Initialize(Configs());
    ASSERT_TRUE(RunUntil([] { return !AdsManager::isRequestData; }));
    EXPECT_FALSE(AdsManager::isGetDataSuccess);
    EXPECT_EQ(AdsManager::priorityNetwork->rewardedVideo, 9);
    // Mode 9 is UnityAds only, so a ready video shows that the cached modes and statuses were put
    // to use and not just stored.
    ASSERT_TRUE(RunUntil([] { return AdsManager::CheckLoadedRewardedVideo(); }));
}

// A rules reply larger than its cap is cut off and counts as a failed fetch: an endless or huge
// reply can never fill the game's memory. The same rules within the cap are taken.
TEST_F(AdsManagerTest, ARulesReplyOverItsCapFailsAndGoesByTheCachedRules)
{
    // The server says 9 and the cache 7, so the final mode tells which source was used.
    StartServices(rules(R"({"priority_rewardedVideo": 9, "start_show": 0})", kAllOn));
    Library::libFile::SaveFileJson(AdsManager::RulesCacheFile(),
                                   JSONNode::Parse(rules(R"({"priority_rewardedVideo": 7})", kAllOn)));
    const Plugins::Ads::AdsLimits before = Plugins::Ads::AdsLimits::Current();
    Plugins::Ads::AdsLimits small = before;
    // Sixteen bytes is less than the fixed wrapper text that rules() puts around its arguments, so
    // no reply built by it can fit.
    small.maxReplyBytes = 16;
    Plugins::Ads::AdsLimits::Configure(small);
    AdsManager::Initialize(Configs());
    ASSERT_TRUE(RunUntil([] { return !AdsManager::isRequestData; }));
    // The limits are shared by the whole process, so the earlier ones are put back, but only once
    // the request has ended, since the small cap has to hold while the reply arrives.
    Plugins::Ads::AdsLimits::Configure(before);
    EXPECT_FALSE(AdsManager::isGetDataSuccess);
    EXPECT_EQ(AdsManager::priorityNetwork->rewardedVideo, 7);
}

// With neither a reply nor a cache, the modes passed in Configs must stay in force: UnityAds
// starts and loads under mode 9, and the 3 that the server would have sent is not applied.
TEST_F(AdsManagerTest, AFailedRulesFetchWithoutACacheKeepsTheConfiguredValues)
{
    StartServices(rules(R"({"priority_rewardedVideo": 3})"));
    ASSERT_EQ(services->postJson("/__admin/faults", R"([{"action": "ads_rules", "status": 503}])").status,
              200);
    AdsManager::Configs configs = Configs();
    configs.priorityNetwork =
        std::make_shared<AdsManager::PriorityNetwork>(AdsManager::PriorityNetwork{0, 0, 9});
    AdsManager::Initialize(configs);
    ASSERT_TRUE(RunUntil([] { return !AdsManager::isRequestData; }));
    EXPECT_EQ(AdsManager::InfoApp.Count(), 0);
    // Pointers are compared, not values: the manager must go on using the very object it was
    // given.
    EXPECT_EQ(AdsManager::priorityNetwork.get(), configs.priorityNetwork.get());
    EXPECT_TRUE(AdsManager::adapter<Plugins::Ads::UnityAds>("unityads").isInit);
    ASSERT_TRUE(RunUntil([] { return AdsManager::CheckLoadedRewardedVideo(); }));
}

// The cache folder is new, the fetch fails and Configs() sets no modes, so no source provides one.
TEST_F(AdsManagerTest, NoModesMeansNothingIsEverOffered)
{
    StartServices(rules("{}"));
    ASSERT_EQ(services->postJson("/__admin/faults", R"([{"action": "ads_rules", "status": 500}])").status,
              200);
    AdsManager::Initialize(Configs());
    // Three seconds is longer than the 1.5 s AdMob needs, so the refusals below cannot be put down
    // to an ad that is still loading.
    Advance(3);
    EXPECT_FALSE(AdsManager::CheckEnabledReward());
    EXPECT_FALSE(AdsManager::CheckLoadedRewardedVideo());
    EXPECT_FALSE(AdsManager::ShowRewardedVideo());
    // A request refused for lack of a mode must not count as an attempt either.
    EXPECT_EQ(AdsManager::countStartShow, 0);
}

// The app-wide status of 0 outranks the adStatus of 1 that each network has in the same reply. The
// fetch itself succeeds, so the networks stay off because of the rules and not because of an
// error. Even the init event must be missing.
TEST_F(AdsManagerTest, StatusZeroKeepsEveryNetworkOffForTheRun)
{
    StartServices(rules(R"({"status": 0, "priority_rewardedVideo": 1})", kAllOn));
    AdsManager::Initialize(Configs());
    ASSERT_TRUE(RunUntil([] { return AdsManager::isGetDataSuccess; }));
    Advance(3);
    EXPECT_FALSE(AdsManager::admob().isInit);
    EXPECT_FALSE(AdsManager::adapter<Plugins::Ads::UnityAds>("unityads").isInit);
    EXPECT_FALSE(AdsManager::adapter<Plugins::Ads::ZelvaneAds>("zelvaneAds").isInit);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(AdsManager::CheckLoadedRewardedVideo());
}

// All three networks announce init, and each announcement is a chance to start loading. AdMob
// becomes ready once, and the extra second leaves room for a surplus load to show up in the count.
TEST_F(AdsManagerTest, TwoInitEventsNeverLoadTheSameTypeTwice)
{
    StartServices(rules(R"({"priority_rewardedVideo": 1})", kAllOn), kRemoteInventory);
    AdsManager::Initialize(Configs());
    ASSERT_TRUE(RunUntil([this] { return NetworksOf("init").size() == 3; }));
    ASSERT_TRUE(RunUntil([] { return AdsManager::admob().CheckLoadedRewardedVideo(); }));
    Advance(1);
    EXPECT_EQ(platform::sdk::MobileAds::LoadCount(), 1);
}

// Which network serves a rewarded video under each mode, with every network ready unless said.
struct ModeCase {
    // Also used as the suffix of the generated test name, so it must be unique and made of
    // letters, digits or underscores.
    const char* name;
    // Sent to the game as priority_rewardedVideo in the rules reply.
    int mode;
    bool admobFails;
    // The network's key as it appears in Configs and in the events.
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ModeCase. Failures then print the case's name instead of its raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class AdsModeTest : public AdsFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(AdsModeTest, TheModePicksItsNetwork)
{
    const ModeCase& c = GetParam();
    // Replaces the block from SetUp, and has to happen before Initialize starts the networks.
    platform::Settings::Set("sdk", sdkBlock(c.admobFails));
    StartServices(rules(R"({"priority_rewardedVideo": )" + std::to_string(c.mode) + "}", kAllOn),
                  kRemoteInventory);
    AdsManager::Initialize(Configs());
    ASSERT_TRUE(RunUntil([this] { return NetworksOf("init").size() == 3; }));
    Advance(2.5); // every load has had its time
    ASSERT_TRUE(AdsManager::CheckLoadedRewardedVideo());
    // Read just before the show, so that the difference checked below can come only from the show
    // itself and not from the start-up loads.
    const int loadsBefore = platform::sdk::MobileAds::LoadCount();
    ASSERT_TRUE(AdsManager::ShowRewardedVideo());
    // The displayed event is looked for after one frame. Comparing against a list of one also
    // rules out a second network showing as well.
    Frame();
    EXPECT_EQ(NetworksOf("displayed", TypesAds::rewardedVideo), std::vector<std::string>{c.expected});
    if (c.admobFails) {
        EXPECT_TRUE(platform::Log::Contains("failed admob"));
        // The show found AdMob without an ad and started it loading again.
        EXPECT_EQ(platform::sdk::MobileAds::LoadCount(), loadsBefore + 1);
    }
}

// Modes 1, 8 and 14 prefer a network and 3, 9 and 15 insist on it, which looks the same while that
// network is ready. The two cases with AdMob failing show the fallback: AdMob has no ad, so
// UnityAds serves. Mode 5 (weighted draw) and mode 16 (sequence) have tests of their own.
INSTANTIATE_TEST_SUITE_P(Modes, AdsModeTest,
                         ::testing::Values(ModeCase{"AdmobFirst", 1, false, "admob"},
                                           ModeCase{"AdmobFirstFallsBackToUnity", 1, true, "unityads"},
                                           ModeCase{"ChartboostNameIsAdmobFirst", 2, false, "admob"},
                                           ModeCase{"AdmobOnly", 3, false, "admob"},
                                           // A network the game has no adapter for: AdMob first,
                                           // with the fallbacks, even when the mode says "only".
                                           ModeCase{"ChartboostOnlyFallsBackToUnity", 4, true, "unityads"},
                                           ModeCase{"VungleOnlyIsAdmobFirst", 7, false, "admob"},
                                           ModeCase{"UnityFirst", 8, false, "unityads"},
                                           ModeCase{"UnityOnly", 9, false, "unityads"},
                                           ModeCase{"HouseFirst", 14, false, "zelvaneAds"},
                                           ModeCase{"HouseOnly", 15, false, "zelvaneAds"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The list uses short names and uneven spaces, and each entry must still find its network. The
// recorded index is the one-based position of the next entry: after the first show it is 2, after
// the second 3, and after the third it wraps to 1.
TEST_F(AdsManagerTest, TheSequenceListPicksEachShowsNetworkInTurn)
{
    StartServices(
        rules(R"({"priority_rewardedVideo": 16, "sequence_rewardedVideo": "unity, admob ,zelvane"})", kAllOn),
        kRemoteInventory);
    AdsManager::Initialize(Configs());
    ASSERT_TRUE(RunUntil([this] { return NetworksOf("init").size() == 3; }));
    Advance(2.5);
    std::vector<int> indexes;
    for (int show = 0; show < 3; ++show) {
        ASSERT_TRUE(AdsManager::ShowRewardedVideo()) << "show " << show + 1;
        indexes.push_back(AdsManager::indexSequenceShowReward);
        Frame();
        // AdMob and UnityAds ads sit in the shared full-screen view, while a house ad is closed
        // through its own adapter. The open ad is closed before the next show, and the 2.5 s that
        // follow give a replacement time to load.
        if (FullScreenAdView::IsShowing())
            FullScreenAdView::Close();
        else
            AdsManager::adapter<Plugins::Ads::ZelvaneAds>("zelvaneAds").closeAds();
        Advance(2.5);
    }
    EXPECT_EQ(NetworksOf("displayed", TypesAds::rewardedVideo),
              (std::vector<std::string>{"unityads", "admob", "zelvaneAds"}));
    EXPECT_EQ(indexes, (std::vector<int>{2, 3, 1}));
}

// The weighted draw of the "random" mode, with a fixed seed: each bounds text gives its shares.
TEST_F(AdsManagerTest, TheWeightedDrawFollowsItsBounds)
{
    struct Case {
        // A null leaves the key out of InfoApp altogether, which is what brings in the default
        // bounds.
        const char* bounds; // none: the defaults
        double admobFirst, unityFirst, houseFirst;
    };
    // The shares fit a draw from 0 to 19 against inclusive upper bounds. With "2,5,19,...", 0 to 5
    // are six values that end at AdMob and 6 to 19 are fourteen for UnityAds. With "0,...,20",
    // only 0 falls under the first bounds, and the other nineteen values reach the house network.
    const std::vector<Case> cases = {
        {nullptr, 15.0 / 20, 3.0 / 20, 2.0 / 20},
        {"0,0,0,0,0,0,20", 1.0 / 20, 0, 19.0 / 20},
        {"2,5,19,19,19,19,19", 6.0 / 20, 14.0 / 20, 0},
    };
    // Mode 5 is the weighted draw. No network is started, because only the choice is examined, not
    // a show.
    AdsManager::priorityNetwork->rewardedVideo = 5;
    AdsManager::SetRandomSeed(20261224);
    const int draws = 4000;
    for (const Case& c : cases) {
        // A new object for each case, so the bounds of one case cannot carry over into the next.
        AdsManager::InfoApp = JSONNode::NewObject();
        if (c.bounds)
            AdsManager::InfoApp["random_rewardedVideo"] = c.bounds;
        std::map<std::string, int> counts;
        for (int i = 0; i < draws; ++i) {
            AdsManager::LoadByType(TypesAds::rewardedVideo);
            // LoadByType draws anew on each call and leaves its pick in priorityShowRandom under
            // the type's name.
            ++counts[AdsManager::priorityShowRandom.Get("rewardedVideo").Value()];
        }
        const int unity = counts["unityads"], house = counts["zelvaneAds"];
        // Whatever is neither UnityAds nor the house network counts as AdMob, since networks
        // without an adapter are served AdMob first.
        const int admob = draws - unity - house;
        // With 4000 draws the standard deviation of a share is at most about 0.007, so 0.025
        // leaves more than three of them as margin, and the fixed seed makes the outcome
        // repeatable.
        EXPECT_NEAR(admob / double(draws), c.admobFirst, 0.025) << (c.bounds ? c.bounds : "defaults");
        EXPECT_NEAR(unity / double(draws), c.unityFirst, 0.025) << (c.bounds ? c.bounds : "defaults");
        EXPECT_NEAR(house / double(draws), c.houseFirst, 0.025) << (c.bounds ? c.bounds : "defaults");
    }
}

// A valid text holds seven whole numbers; these include one with too few and one with a word among
// them. The pick is emptied before each call, so an entry found afterwards could come only from
// that call, and none may be written.
TEST_F(AdsManagerTest, BadBoundsAbandonTheDraw)
{
    AdsManager::priorityNetwork->interstitial = 5;
    for (const char* bounds : {"1,2,3", "1,2,3,4,5,six,7", ""}) {
        AdsManager::priorityShowRandom = JSONNode::NewObject();
        AdsManager::InfoApp = JSONNode::NewObject();
        AdsManager::InfoApp["random_interstitial"] = bounds;
        AdsManager::LoadByType(TypesAds::interstitial);
        EXPECT_TRUE(AdsManager::priorityShowRandom.Get("interstitial").IsNone()) << bounds;
    }
}

// A value of 2 means that two requests are held back after each one let through, so requests 1, 4
// and 7 pass and the attempts read 1, 1, 1, 2, 2, 2, 3. No network was started here, so
// countStartShow measures attempts and not ads displayed.
TEST_F(AdsManagerTest, InterstitialCadenceLetsOneRequestInThreeThrough)
{
    AdsManager::priorityNetwork->interstitial = 1;
    AdsManager::InfoApp = JSONNode::Parse(R"({"dis_show_interstitial": 2})");
    std::vector<int> attempts;
    for (int request = 1; request <= 7; ++request) {
        AdsManager::ShowInterstitial();
        attempts.push_back(AdsManager::countStartShow);
    }
    EXPECT_EQ(attempts, (std::vector<int>{1, 1, 1, 2, 2, 2, 3}));
}

// The last interstitial is put at 100 s with a gap of 10 s. At 105 only 5 s have passed, so a
// plain request is refused, while one with the third argument true ignores the gap.
TEST_F(AdsManagerTest, InterstitialsKeepTheirGapUnlessAskedAlways)
{
    AdsManager::priorityNetwork->interstitial = 1;
    AdsManager::InfoApp = JSONNode::Parse(R"({"time_show_interstitial": 10})");
    AdsManager::timeShowInterstitial = 100;
    platform::Time::time = 105;
    AdsManager::ShowInterstitial();
    EXPECT_EQ(AdsManager::countStartShow, 0);
    EXPECT_EQ(AdsManager::countShowInterstitial, 0); // advanced, then back to 0 with no cadence
    AdsManager::ShowInterstitial({}, {}, true);
    EXPECT_EQ(AdsManager::countStartShow, 1);
    // Exactly 10 s after the last one counts as long enough. The forced attempt at 105 must not
    // have moved timeShowInterstitial, or only 5 s would have passed here.
    platform::Time::time = 110;
    AdsManager::ShowInterstitial();
    EXPECT_EQ(AdsManager::countStartShow, 2);
}

// start_ads takes precedence: in the first text it holds off three requests although start_show is
// 1. Without it, start_show gives the threshold, so both texts must behave alike.
TEST_F(AdsManagerTest, TheStartThresholdHoldsOffTheFirstRequests)
{
    for (const char* app : {R"({"start_ads": 3, "start_show": 1})", R"({"start_show": 3})"}) {
        AdsManager::InfoApp = JSONNode::Parse(app);
        AdsManager::priorityNetwork->rewardedVideo = 1;
        AdsManager::countStartShow = 0;
        std::vector<bool> enabled;
        for (int request = 1; request <= 3; ++request) {
            // Asked before each request, because a refused request still moves the counter towards
            // the threshold. The checks therefore see 0, 1 and 2 requests, and the one after the
            // loop sees 3 and passes.
            enabled.push_back(AdsManager::CheckEnabledReward());
            AdsManager::ShowRewardedVideo();
        }
        enabled.push_back(AdsManager::CheckEnabledReward());
        EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, true})) << app;
        // This counter is not zeroed between the two passes, so the check is on a multiple of
        // three and not on a fixed value.
        EXPECT_EQ(AdsManager::countShowRewardedVideo % 3, 0);
    }
}

// The values lie just outside the valid range of 1 to 16, on both sides. The request must be
// refused before it is counted, unlike one held off by the start threshold, so countStartShow
// stays 0.
TEST_F(AdsManagerTest, AModeOfZeroOrAbove16SwitchesTheTypeOff)
{
    for (int mode : {0, -1, 17}) {
        AdsManager::priorityNetwork->rewardedVideo = mode;
        AdsManager::countStartShow = 0;
        EXPECT_FALSE(AdsManager::CheckEnabledReward()) << mode;
        EXPECT_FALSE(AdsManager::CheckLoadedRewardedVideo()) << mode;
        EXPECT_FALSE(AdsManager::ShowRewardedVideo()) << mode;
        EXPECT_EQ(AdsManager::countStartShow, 0) << mode;
    }
}

// Codes 1 to 3 enable one type each, 4 to 6 the three pairs and 7 all of them. For example, 5
// gives banner and rewarded video but no interstitial. Codes outside 1 to 7 enable nothing.
TEST_F(AdsManagerTest, TheEnabledTypesCodes)
{
    struct Case {
        int code;
        bool banner, interstitial, rewarded;
    };
    for (const Case& c : std::vector<Case>{{0, false, false, false},
                                           {1, true, false, false},
                                           {2, false, true, false},
                                           {3, false, false, true},
                                           {4, true, true, false},
                                           {5, true, false, true},
                                           {6, false, true, true},
                                           {7, true, true, true},
                                           {8, false, false, false},
                                           {9, false, false, false},
                                           {-1, false, false, false}}) {
        EXPECT_EQ(AdsManager::checkEnabledByType(TypesAds::banner, c.code), c.banner) << c.code;
        EXPECT_EQ(AdsManager::checkEnabledByType(TypesAds::interstitial, c.code), c.interstitial) << c.code;
        EXPECT_EQ(AdsManager::checkEnabledByType(TypesAds::rewardedVideo, c.code), c.rewarded) << c.code;
    }
}

// A rewarded video from each stand-in network: reward (with isShow already false), then close with
// the request count, then a replacement loading.
struct RewardCase {
    const char* name;
    int mode;
    // The amount the reward callback should receive: 7 comes from AdMob's settings in sdkBlock,
    // while the UnityAds block names no amount and 1 is expected.
    double amount;
};

void PrintTo(const RewardCase& c, std::ostream* os)
{
    *os << c.name;
}

class AdsRewardTest : public AdsFixture, public ::testing::WithParamInterface<RewardCase> {};

// The steps have to run in this order: wait for a loaded ad, show it, let a frame pass, close the
// view, and let another frame pass so the callbacks can arrive.
TEST_P(AdsRewardTest, RewardThenCloseThenAReplacement)
{
    const RewardCase& c = GetParam();
    StartServices(rules(R"({"priority_rewardedVideo": )" + std::to_string(c.mode) + "}", kAllOn));
    AdsManager::Initialize(Configs());
    ASSERT_TRUE(RunUntil([] { return AdsManager::CheckLoadedRewardedVideo(); }));

    // All three callbacks write into one list, so the comparison below checks their order as well
    // as their arguments.
    std::vector<std::string> heard;
    // Starts as true, so the later check passes only if the reward callback ran and found isShow
    // already cleared.
    bool isShowAtReward = true;
    ASSERT_TRUE(AdsManager::ShowRewardedVideo(
        [&](const std::string& type, double amount) {
            isShowAtReward = AdsManager::isShow;
            heard.push_back("reward " + type + " " + std::to_string(int(amount)));
        },
        [&](int count) { heard.push_back("closed " + std::to_string(count)); },
        [&](int count) { heard.push_back("displayed " + std::to_string(count)); }));
    Frame();
    EXPECT_TRUE(AdsManager::isShow);
    ASSERT_TRUE(FullScreenAdView::IsShowing());
    FullScreenAdView::Close();
    Frame();
    // The reward callback gets the ad type, "rewardedVideo", and not the "gems" that the AdMob
    // settings name. The 1 in the other two entries is the request count of this first show.
    EXPECT_EQ(heard,
              (std::vector<std::string>{
                  "displayed 1", "reward rewardedVideo " + std::to_string(int(c.amount)), "closed 1"}));
    EXPECT_FALSE(isShowAtReward);
    EXPECT_FALSE(AdsManager::isShow);
    // The first ad has been used up, so becoming ready again means that closing it led to a new
    // load.
    ASSERT_TRUE(RunUntil([] { return AdsManager::CheckLoadedRewardedVideo(); }));
}

// Modes 3 and 9 each allow a single network, so no other one can step in and deliver the reward.
INSTANTIATE_TEST_SUITE_P(Networks, AdsRewardTest,
                         ::testing::Values(RewardCase{"Admob", 3, 7}, RewardCase{"UnityAds", 9, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// With rewardOnClose off, closing the view counts as skipping the video. The request must still
// end properly: the close callback runs and isShow is cleared, or the game would go on believing
// that an ad is open.
TEST_F(AdsManagerTest, ASkippedUnityVideoEndsTheRequestWithoutReward)
{
    JSONNode sdk = sdkBlock();
    // Only this key of the standard block changes, and the block is stored again before Initialize
    // so that UnityAds starts with it.
    sdk["unityads"]["rewardOnClose"] = false;
    platform::Settings::Set("sdk", sdk);
    StartServices(rules(R"({"priority_rewardedVideo": 9})", kAllOn));
    AdsManager::Initialize(Configs());
    ASSERT_TRUE(RunUntil([] { return AdsManager::CheckLoadedRewardedVideo(); }));
    bool rewarded = false;
    // A counter and not a flag, so that a close reported twice would fail the test too.
    int closed = 0;
    ASSERT_TRUE(AdsManager::ShowRewardedVideo([&](const std::string&, double) { rewarded = true; },
                                              [&](int) { ++closed; }));
    Frame();
    FullScreenAdView::Close();
    Frame();
    EXPECT_TRUE(Heard("unityads", "skipped"));
    EXPECT_FALSE(rewarded);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(AdsManager::isShow);
}

} // namespace
