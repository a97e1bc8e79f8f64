// AdsController: the manager's start-up configuration from ConfigApp, and the rewarded-video
// wrappers that mute and restore the menu music.
#include "app/services/AdsController.h"

#include "Plugins/Ads/AdsManager.h"
#include "Plugins/Ads/ZelvaneAds.h"
#include "app/audio/AudioBackground.h"
#include "app/store/ConfigApp.h"
#include "app/store/Language.h"

using Plugins::Ads::AdsManager;
using Plugins::Ads::DataAds;

void AdsController::Init()
{
    // The labels are given as a function, so the texts are looked up at each call and follow the
    // language in use then.
    Plugins::Ads::ZelvaneAds::labels = [] {
        return Plugins::Ads::ZelvaneAds::Labels{Language::Get("txt_install"),
                                                Language::Get("txt_privacy_policy")};
    };

    // The ads server and the country stay the manager's defaults, and every mode number comes from
    // the server's rules.
    AdsManager::Configs configs;
    configs.AppId = ConfigApp::AppId;

    DataAds admob;
    admob.AppId = {ConfigApp::AppIdAdmob_Android, ConfigApp::AppIdAdmob_iOS};
    admob.UnitId.android = {std::string(), ConfigApp::UnitIdAdmob_interstitial_Android,
                            ConfigApp::UnitIdAdmob_rewardedVideo_Android};
    admob.UnitId.ios = {std::string(), ConfigApp::UnitIdAdmob_interstitial_iOS,
                        ConfigApp::UnitIdAdmob_rewardedVideo_iOS};
    configs.networks["admob"] = admob;

    DataAds unity;
    unity.AppId = {ConfigApp::AppIdUnityAds_Android, ConfigApp::AppIdUnityAds_iOS};
    configs.networks["unityads"] = unity;

    DataAds zelvane;
    zelvane.AppId = {ConfigApp::AppIdZelvaneAds_Android, ConfigApp::AppIdZelvaneAds_iOS};
    configs.networks["zelvaneAds"] = zelvane;

    // This comes last because the configuration must already hold every network; AdMob brings unit
    // ids, the other two only their app ids.
    AdsManager::Initialize(configs);
}

bool AdsController::isShow()
{
    return AdsManager::isShow;
}

bool AdsController::CheckHasAdsReward()
{
    // Whether a video is loaded is asked only when the rules enable rewards.
    return AdsManager::CheckEnabledReward() && AdsManager::CheckLoadedRewardedVideo();
}

void AdsController::ShowRewardedVideo(std::function<void()> onReward, std::function<void()> onClosed)
{
    // The empty onDisplayed changes nothing about the music: the muting sits in the wrapper, not
    // in the caller's callback.
    ShowRewardedVideo(std::move(onReward), std::move(onClosed), {});
}

void AdsController::ShowRewardedVideo(std::function<void()> onReward, std::function<void()> onClosed,
                                      std::function<void()> onDisplayed)
{
    // The wrappers capture copies of the callbacks, so onClosed can still be called below when
    // nothing was shown. Each callback may be empty and is tested before its call.
    const bool shown = AdsManager::ShowRewardedVideo(
        [onReward](const std::string&, double) {
            if (onReward)
                onReward();
        },
        [onClosed](int) {
            // Sound returns before onClosed runs, so a caller that resumes the game there already
            // has its music.
            AudioBackground::Mute(false);
            if (onClosed)
                onClosed();
        },
        [onDisplayed](int) {
            // Muting waits for the display event, not the request, so a request that shows nothing
            // leaves the music playing.
            AudioBackground::Mute(true);
            if (onDisplayed)
                onDisplayed();
        });
    if (!shown) {
        // Nothing went on screen, so no event will ever close this request.
        AdsManager::onRewarded = {};
        // All three handlers are emptied so that a later event cannot reach this request's
        // callbacks. onClosed is then called directly, and onReward is not called.
        AdsManager::onClosed = {};
        AdsManager::onDisplayed = {};
        if (onClosed)
            onClosed();
    }
}
