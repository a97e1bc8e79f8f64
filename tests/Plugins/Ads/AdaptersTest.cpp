// The AdMob and UnityAds adapters over their SDK stand-ins: what each call starts, reports and
// answers, and how the SDK callbacks turn into events.
#include "AdsFixture.h"

#include "Plugins/Ads/Admob.h"
#include "Plugins/Ads/UnityAds.h"
#include "platform/sdk/FullScreenAdView.h"
#include "platform/sdk/MobileAds.h"

using namespace ads_test;
using platform::sdk::FullScreenAdView;
using platform::sdk::ShowResult;
using Plugins::Ads::Admob;
using Plugins::Ads::DataAds;
using Plugins::Ads::TypesAds;
using Plugins::Ads::UnityAds;

namespace {

// Turns both kinds of callback into short texts, so a test can compare a whole sequence at once.
// The listeners it hands out capture this, so a Recorder must stay alive and in place for as long
// as an adapter may call them.
struct Recorder {
    std::vector<std::string> calls;  // "type phase" from the per-call listener
    std::vector<std::string> events; // "network type phase" from the event listener
    Plugins::Ads::LoadListener load()
    {
        return [this](TypesAds t, const std::string& phase) {
            calls.push_back(Plugins::Ads::TypeName(t) + " " + phase);
        };
    }
    Plugins::Ads::EventListener listener()
    {
        return [this](const EventAds& e) {
            // An event without an ad type leaves its place empty, which gives the two spaces in
            // "admob  init". Data, when present, is added with its amount cut to an integer, as in
            // "admob rewardedVideo reward gems:7".
            events.push_back(e.Network + " " + Plugins::Ads::TypeName(e.Type) + " " + e.Phase +
                             (e.Data ? " " + e.Data->Type + ":" + std::to_string(int(e.Data->Amount)) : ""));
        };
    }
};

// The unit ids are listed as banner, interstitial, rewarded; the app id is a parameter so that a
// test can leave it out.
DataAds admobData(const std::string& appId = "admob-app")
{
    DataAds d;
    d.AppId.android = appId;
    d.UnitId.android = {"admob/banner", "admob/interstitial", "admob/rewarded"};
    return d;
}

// No unit ids here: the UnityAds callbacks name their ads by placement, such as "video" or
// "rewardedVideo".
DataAds unityData(const std::string& gameId = "unity-game")
{
    DataAds d;
    d.AppId.android = gameId;
    return d;
}

using AdaptersTest = AdsFixture;

TEST_F(AdaptersTest, AdmobWithoutAnAppIdStaysSilent)
{
    Admob admob;
    Recorder heard;
    admob.Initialize(admobData(""), heard.listener());
    Advance(2);
    EXPECT_FALSE(admob.isInit);
    EXPECT_FALSE(admob.Load(TypesAds::rewardedVideo, heard.load()));
    EXPECT_TRUE(heard.events.empty());
    // The unit ids are taken over even though the SDK is not started, so a filled id says nothing
    // about isInit.
    EXPECT_EQ(admob.adUnitIdReward, "admob/rewarded");
}

TEST_F(AdaptersTest, AdmobReportsInitOnTheMainThreadAndNeverLoadsBanners)
{
    Admob admob;
    Recorder heard;
    admob.Initialize(admobData(), heard.listener());
    // isInit is set as soon as Initialize has run, before the SDK reports back. The init event
    // follows once its 0.5 s have passed.
    EXPECT_TRUE(admob.isInit);
    EXPECT_TRUE(heard.events.empty()); // the SDK finishes later
    Advance(1);
    EXPECT_EQ(heard.events, std::vector<std::string>{"admob  init"});
    // A banner load is refused without a word to the call listener; banners appear through Show or
    // ShowBanner instead.
    EXPECT_FALSE(admob.Load(TypesAds::banner, heard.load()));
    EXPECT_FALSE(admob.checkLoaded(TypesAds::banner));
    Advance(2);
    EXPECT_TRUE(heard.calls.empty());
}

TEST_F(AdaptersTest, AdmobLoadsReachTheCallListenerBeforeTheEventListener)
{
    Admob admob;
    Recorder heard;
    // Both listeners write to one list, because two separate lists could not show which of them
    // was called first.
    std::vector<std::string> order;
    admob.Initialize(admobData(), [&](const EventAds& e) { order.push_back("event " + e.Phase); });
    Advance(1);
    order.clear();
    ASSERT_TRUE(admob.Load(TypesAds::rewardedVideo,
                           [&](TypesAds, const std::string& p) { order.push_back("call " + p); }));
    EXPECT_FALSE(admob.checkLoaded(TypesAds::rewardedVideo));
    Advance(1.2);
    EXPECT_EQ(order, (std::vector<std::string>{"call loaded", "event loaded"}));
    EXPECT_TRUE(admob.checkLoaded(TypesAds::rewardedVideo));

    // The changed settings apply to the adapter already running. Load still returns true, and the
    // failure arrives later through both listeners in the same order.
    platform::Settings::Set("sdk", sdkBlock(true));
    order.clear();
    ASSERT_TRUE(admob.Load(TypesAds::interstitial,
                           [&](TypesAds, const std::string& p) { order.push_back("call " + p); }));
    Advance(1.2);
    EXPECT_EQ(order, (std::vector<std::string>{"call failed", "event failed"}));
}

TEST_F(AdaptersTest, ASecondInterstitialLoadDestroysTheFirstObject)
{
    Admob admob;
    Recorder heard;
    admob.Initialize(admobData(), heard.listener());
    Advance(1);
    admob.Load(TypesAds::interstitial);
    // Keeps the first object alive after the adapter has let go of it, so its state can still be
    // asked for.
    auto first = admob.interstitial;
    admob.Load(TypesAds::interstitial);
    EXPECT_NE(first, admob.interstitial);
    Advance(1.2);
    // Its loading time has passed by now, so not being loaded shows that it was destroyed and not
    // just slow.
    EXPECT_FALSE(first->IsLoaded());
    // Only the second object's load is heard.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"admob  init", "admob interstitial loaded"}));
}

TEST_F(AdaptersTest, AdmobRewardedShowReportsTheSdkReward)
{
    Admob admob;
    Recorder heard;
    admob.Initialize(admobData(), heard.listener());
    Advance(1);
    admob.Load(TypesAds::rewardedVideo);
    Advance(1.2);
    ASSERT_TRUE(admob.Show(TypesAds::rewardedVideo));
    // This way of showing leaves no pay callback behind; the reward is reported through the event
    // listener alone.
    EXPECT_FALSE(admob._onRewarded);
    EXPECT_FALSE(admob.checkLoaded(TypesAds::rewardedVideo)); // one showing a load
    ASSERT_TRUE(FullScreenAdView::IsShowing());
    // Closing the view delivers the reward first and the closed event second. The 7 gems come from
    // the "sdk" settings block.
    FullScreenAdView::Close();
    EXPECT_EQ(heard.events, (std::vector<std::string>{
                                "admob  init", "admob rewardedVideo loaded", "admob rewardedVideo displayed",
                                "admob rewardedVideo reward gems:7", "admob rewardedVideo closed"}));
    // The ad was used up by its showing, so another Load is needed before Show can succeed.
    EXPECT_FALSE(admob.Show(TypesAds::rewardedVideo));
}

TEST_F(AdaptersTest, ARewardedAdReplacedWhileOnScreenStillReportsItsClose)
{
    Admob admob;
    Recorder heard;
    admob.Initialize(admobData(), heard.listener());
    Advance(1);
    admob.Load(TypesAds::rewardedVideo);
    Advance(1.2);
    ASSERT_TRUE(admob.Show(TypesAds::rewardedVideo));
    // The adapter's reference now points to the new object, so the events checked below must come
    // from the one still on screen. No frame runs before the close, so the new load cannot add an
    // event in between.
    admob.Load(TypesAds::rewardedVideo); // a new object; the one on screen is dropped
    FullScreenAdView::Close();
    EXPECT_EQ(heard.events.back(), "admob rewardedVideo closed");
    EXPECT_EQ(heard.events[heard.events.size() - 2], "admob rewardedVideo reward gems:7");
}

TEST_F(AdaptersTest, AdmobBannersComeAndGoWithoutACallListener)
{
    Admob admob;
    Recorder heard;
    admob.Initialize(admobData(), heard.listener());
    Advance(1);
    // No Load comes first: showing a banner creates its view and starts its loading, which reports
    // about 1 s later.
    EXPECT_TRUE(admob.Show(TypesAds::banner));
    ASSERT_TRUE(admob.bannerView);
    EXPECT_EQ(admob.bannerView->position(), platform::sdk::AdPosition::Top);
    admob.ShowBanner(Plugins::Ads::PositionBanner::BottomRight);
    EXPECT_EQ(admob.bannerView->position(), platform::sdk::AdPosition::BottomRight);
    Advance(1.2);
    EXPECT_EQ(heard.events.back(), "admob banner loaded");
    admob.HideBanner();
    EXPECT_TRUE(admob.bannerView->isDestroyed());
    // The reference stays set after hiding, so a non-null bannerView does not mean that a banner
    // is visible.
    EXPECT_TRUE(admob.bannerView); // the adapter keeps its reference
}

TEST_F(AdaptersTest, UnityLoadOnlyReportsReadiness)
{
    UnityAds unity;
    Recorder heard;
    unity.Initialize(unityData(), heard.listener());
    EXPECT_EQ(heard.events, std::vector<std::string>{"unityads  init"}); // inside Initialize
    // Load starts nothing here. It returns whether the placement is ready now and passes the
    // answer on as "loaded" or "failed".
    EXPECT_FALSE(unity.Load(TypesAds::rewardedVideo, heard.load()));
    EXPECT_FALSE(unity.Load(TypesAds::interstitial)); // no listener: no test at all
    EXPECT_FALSE(unity.Load(TypesAds::banner, heard.load()));
    // Three calls but one entry: the interstitial call had no listener, and a banner reports
    // nothing even to the listener it was given.
    EXPECT_EQ(heard.calls, std::vector<std::string>{"rewardedVideo failed"});
    Advance(1.2);
    EXPECT_TRUE(unity.Load(TypesAds::rewardedVideo, heard.load()));
    EXPECT_EQ(heard.calls.back(), "rewardedVideo loaded");
    EXPECT_TRUE(unity.checkLoaded(TypesAds::interstitial));
    // Both loaded events come from the SDK's ready callbacks. The successful Load above adds
    // nothing to this list, only to the calls.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"unityads  init", "unityads interstitial loaded",
                                                      "unityads rewardedVideo loaded"}));
}

TEST_F(AdaptersTest, UnityWithoutAGameIdStaysSilent)
{
    UnityAds unity;
    Recorder heard;
    unity.Initialize(unityData(""), heard.listener());
    Advance(1.2);
    EXPECT_FALSE(unity.isInit);
    EXPECT_TRUE(heard.events.empty());
    EXPECT_FALSE(unity.checkLoaded(TypesAds::rewardedVideo));
}

TEST_F(AdaptersTest, UnityFinishCallbacksByPlacementAndResult)
{
    // The placement "video" stands for the interstitial type. Only a finished "rewardedVideo"
    // pays, and the reward comes before the closed event; a skipped or failed ad ends without a
    // closed event.
    struct Case {
        const char* placement;
        ShowResult result;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"rewardedVideo",
         ShowResult::Finished,
         {"unityads rewardedVideo reward coins:1", "unityads rewardedVideo closed"}},
        {"video", ShowResult::Finished, {"unityads interstitial closed"}},
        {"video", ShowResult::Skipped, {"unityads interstitial skipped"}},
        {"rewardedVideo", ShowResult::Failed, {"unityads rewardedVideo failed"}},
        {"banner", ShowResult::Finished, {}},
        {"other", ShowResult::Failed, {}},
    };
    for (const Case& c : cases) {
        UnityAds unity;
        Recorder heard;
        unity.Initialize(unityData(), heard.listener());
        // Drops the init event that Initialize has already delivered, so the row compares only
        // what the callbacks produce.
        heard.events.clear();
        // The SDK callbacks are called directly, so neither a loaded ad nor a passing clock is
        // needed. The two calls with "other" after it must add no event in any row.
        unity.OnUnityAdsDidFinish(c.placement, c.result);
        unity.OnUnityAdsDidStart("other");
        unity.OnUnityAdsReady("other");
        EXPECT_EQ(heard.events, c.events) << c.placement;
    }
}

TEST_F(AdaptersTest, UnityRewardedShowPaysItsCallbackEvenWithoutAListener)
{
    UnityAds unity;
    // No event listener is given, so the pay callback is the only way the reward can be seen.
    unity.Initialize(unityData());
    Advance(1.2);
    std::vector<std::string> paid;
    ASSERT_TRUE(unity.ShowRewardedVideo([&](const std::string& type, double amount) {
        paid.push_back(type + ":" + std::to_string(int(amount)));
    }));
    // Showing uses the placement up. It is ready again 1 s later without a Load call, which the
    // end of the test checks.
    EXPECT_FALSE(unity.checkLoaded(TypesAds::rewardedVideo));
    FullScreenAdView::Close();
    EXPECT_EQ(paid, std::vector<std::string>{"coins:1"});
    Advance(1.2);
    EXPECT_TRUE(unity.checkLoaded(TypesAds::rewardedVideo)); // the placement is ready again
}

} // namespace
