// AdsController: the start-up configuration from ConfigApp, the rewarded-video offer only when a
// video is enabled and ready, and the menu music muted from "displayed" to "closed".
#include "Plugins/Ads/AdsFixture.h"

#include "Plugins/Ads/Admob.h"
#include "app/audio/AudioBackground.h"
#include "app/services/AdsController.h"
#include "app/store/ConfigApp.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/sdk/FullScreenAdView.h"

using namespace ads_test;
using platform::sdk::FullScreenAdView;

namespace {

// Gives the configuration known ids and builds a menu music source whose mute flag shows what the
// ads do to the sound.
class AdsControllerTest : public AdsFixture {
protected:
    void SetUp() override
    {
        AdsFixture::SetUp();
        platform::Audio::Init(false);
        // The ids have to be in place before a test calls AdsController::Init(), which hands them
        // on to AdsManager.
        ConfigApp::AppId = "tambrel-test";
        ConfigApp::AppIdAdmob_Android = "admob-app";
        ConfigApp::UnitIdAdmob_interstitial_Android = "admob/interstitial";
        ConfigApp::UnitIdAdmob_rewardedVideo_Android = "admob/rewarded";
        ConfigApp::AppIdUnityAds_Android = "unity-game";
        ConfigApp::AppIdZelvaneAds_Android = "tambrel-test";
        GameObject* menu = platform::GameObject::Create("AudioBackground");
        music = menu->AddComponent<platform::AudioSource>();
        menu->AddComponent<AudioBackground>();
    }
    void TearDown() override
    {
        // Undone in reverse order, so the audio is shut down after the base fixture has finished
        // its own clean-up.
        AdsFixture::TearDown();
        platform::Audio::Shutdown();
    }
    using GameObject = platform::GameObject;
    // Points at a component of the game object made in SetUp(); the tests read its mute state and
    // do not own it.
    platform::AudioSource* music = nullptr;
};

TEST_F(AdsControllerTest, InitPassesTheBuildsIdsAndNoBannerUnit)
{
    StartServices(R"({"app": {"priority_rewardedVideo": 3}})");
    AdsController::Init();
    EXPECT_EQ(AdsManager::AppId, "tambrel-test");
    EXPECT_EQ(AdsManager::dataAds["admob"].AppId.android, "admob-app");
    EXPECT_EQ(AdsManager::dataAds["admob"].UnitId.android.banner, "");
    EXPECT_EQ(AdsManager::dataAds["admob"].UnitId.android.rewardedVideo, "admob/rewarded");
    EXPECT_EQ(AdsManager::dataAds["unityads"].AppId.android, "unity-game");
    EXPECT_EQ(AdsManager::dataAds["zelvaneAds"].AppId.android, "tambrel-test");
    // The reply sets a priority for rewarded videos alone, so the banner's stays 0.
    EXPECT_EQ(AdsManager::priorityNetwork->banner, 0);
    // Right after Init() no video can be offered yet; the offer appears once frames have run and
    // an ad has loaded.
    EXPECT_FALSE(AdsController::CheckHasAdsReward());
    ASSERT_TRUE(RunUntil([] { return AdsController::CheckHasAdsReward(); }));
}

TEST_F(AdsControllerTest, AWatchedVideoPaysWhileMutedAndClosesWithTheMusicBack)
{
    StartServices(R"({"app": {"priority_rewardedVideo": 3}})");
    AdsController::Init();
    ASSERT_TRUE(RunUntil([] { return AdsController::CheckHasAdsReward(); }));
    // Each callback notes its name together with the mute state at that moment, so one comparison
    // covers both the order and the sound.
    std::vector<std::string> heard;
    AdsController::ShowRewardedVideo(
        [&] { heard.push_back(music->mute() ? "reward muted" : "reward"); },
        [&] { heard.push_back(music->mute() ? "closed muted" : "closed"); },
        [&] { heard.push_back(music->mute() ? "displayed muted" : "displayed"); });
    Frame();
    EXPECT_TRUE(music->mute());
    EXPECT_TRUE(AdsController::isShow());
    ASSERT_TRUE(FullScreenAdView::IsShowing());
    FullScreenAdView::Close();
    // Closing the ad brings the last two entries. The reward comes while the music is still muted,
    // and the music is back before the closed callback runs.
    EXPECT_EQ(heard, (std::vector<std::string>{"displayed muted", "reward muted", "closed"}));
    EXPECT_FALSE(music->mute());
    EXPECT_FALSE(AdsController::isShow());
}

TEST_F(AdsControllerTest, AVideoClosedEarlyPaysNothing)
{
    JSONNode sdk = sdkBlock();
    // Makes the ad close without granting its reward. The setting is changed before the services
    // and the controller start.
    sdk["admob"]["rewardOnClose"] = false;
    platform::Settings::Set("sdk", sdk);
    StartServices(R"({"app": {"priority_rewardedVideo": 3}})");
    AdsController::Init();
    ASSERT_TRUE(RunUntil([] { return AdsController::CheckHasAdsReward(); }));
    int rewards = 0, closes = 0;
    AdsController::ShowRewardedVideo([&] { ++rewards; }, [&] { ++closes; });
    Frame();
    FullScreenAdView::Close();
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(music->mute());
}

TEST_F(AdsControllerTest, AVideoThatCannotOpenClosesUnpaid)
{
    JSONNode sdk = sdkBlock();
    // The ad still loads, so the offer is made as usual and the failure shows up when the video is
    // asked to open.
    sdk["admob"]["failToShow"] = true;
    platform::Settings::Set("sdk", sdk);
    StartServices(R"({"app": {"priority_rewardedVideo": 3}})");
    AdsController::Init();
    ASSERT_TRUE(RunUntil([] { return AdsController::CheckHasAdsReward(); }));
    int rewards = 0, closes = 0;
    AdsController::ShowRewardedVideo([&] { ++rewards; }, [&] { ++closes; });
    EXPECT_FALSE(FullScreenAdView::IsShowing());
    // The close callback is checked after a frame, and it must arrive although nothing was ever on
    // screen.
    Frame();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(rewards, 0);
    EXPECT_FALSE(AdsController::isShow());
    EXPECT_FALSE(music->mute());
}

TEST_F(AdsControllerTest, NoVideoIsOfferedWithoutARulesReply)
{
    StartServices(R"({"app": {"priority_rewardedVideo": 3}})");
    // The fault is set once the services run but before Init(), so the request for the rules is
    // the one that fails.
    ASSERT_EQ(services->postJson("/__admin/faults", R"([{"action": "ads_rules", "status": 500}])").status,
              200);
    AdsController::Init();
    // A fixed stretch of time is used because the test looks for something that must not happen,
    // which leaves no condition to wait for.
    Advance(3);
    EXPECT_TRUE(AdsManager::admob().isInit); // the networks start on the build's values
    EXPECT_FALSE(AdsController::CheckHasAdsReward());
}

TEST_F(AdsControllerTest, NoVideoIsOfferedUnderAStartThreshold)
{
    StartServices(R"({"app": {"priority_rewardedVideo": 3, "start_ads": 1}})");
    AdsController::Init();
    Advance(3);
    // The ad itself is ready, so the refusal below comes from the start threshold and not from a
    // missing video.
    EXPECT_TRUE(AdsManager::admob().CheckLoadedRewardedVideo());
    EXPECT_FALSE(AdsController::CheckHasAdsReward());
}

TEST_F(AdsControllerTest, ARequestNoNetworkCanServeClosesAtOnce)
{
    StartServices(R"({"app": {"priority_rewardedVideo": 3}})");
    AdsController::Init();
    // Waits for the rules and not for an ad, so the request below is made while there is still
    // nothing to show.
    ASSERT_TRUE(RunUntil([] { return AdsManager::isGetDataSuccess; }));
    // Asked before any ad has loaded: nothing goes on screen, and the caller hears the close.
    int rewards = 0, closes = 0;
    AdsController::ShowRewardedVideo([&] { ++rewards; }, [&] { ++closes; });
    // No frame has run since the request, so the close has to be reported from within the call.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(rewards, 0);
    EXPECT_FALSE(music->mute());
    // The close handler must not be left behind, where a later ad could call it a second time.
    EXPECT_FALSE(AdsManager::onClosed);
}

} // namespace
