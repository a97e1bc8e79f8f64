// Admob: the AdMob network behind the manager's adapter contract ("admob"): loads, shows and
// readiness of interstitials, rewarded videos and banners, and the SDK's events as EventAds.
#pragma once

#include "Plugins/Ads/AdNetwork.h"

#include <memory>
#include <string>

namespace platform::sdk {
// Forward declarations are enough here because shared_ptr can hold an incomplete type; the full
// types are needed only where the objects are made.
class InterstitialAd;
class RewardedAd;
class BannerView;
struct Reward;
} // namespace platform::sdk

namespace Plugins::Ads {

// Initialize has to come first, as Load, Show and checkLoaded refuse until isInit is set. The
// type-specific methods below them do not test that flag themselves.
class Admob : public AdNetwork {
public:
    // Set as soon as the SDK start is requested. The manager keeps its own flag, which turns true
    // only on the "init" event.
    bool isInit = false;
    std::shared_ptr<platform::sdk::InterstitialAd> interstitial;
    std::shared_ptr<platform::sdk::RewardedAd> rewardVideo;
    std::function<void(const std::string&, double)> _onRewarded;
    std::shared_ptr<platform::sdk::BannerView> bannerView;
    EventListener _listener;
    // One slot for each full-screen type, so an interstitial load and a rewarded load can run side
    // by side without mixing up their listeners.
    LoadListener _onLoadInterstitial;
    LoadListener _onLoadRewardedVideo;
    std::string adUnitIdBanner, adUnitIdInterstitial, adUnitIdReward;

    void Initialize(const DataAds& data, EventListener listener = {}) override;
    bool Load(TypesAds adType, LoadListener listener = {}) override;
    bool Show(TypesAds adType) override;
    void Hide(TypesAds adType) override;
    bool checkLoaded(TypesAds adType) override;
    // Makes AdsManager::SetDataAds copy unit ids into this network's record, without which
    // Initialize would find none to read.
    bool takesUnitIds() const override { return true; }

    bool ShowInterstitial();
    bool CheckLoadedInterstitial() const;
    bool LoadInterstitial(LoadListener listener = {});
    void InitInterstitial();

    bool ShowRewardedVideo(std::function<void(const std::string&, double)> onRewarded = {});
    bool CheckLoadedRewardedVideo() const;
    bool LoadRewardVideo(LoadListener listener = {});
    void InitRewardVideo();

    // AdsManager::ShowBanner calls this directly, because the general Show has no way to pass a
    // position.
    bool ShowBanner(PositionBanner pos = PositionBanner::Top);
    void HideBanner();

    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& error);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleRewardVideoLoaded();
    void HandleRewardVideoFailedToLoad(const std::string& error);
    void HandleRewardVideoOpened();
    void HandleRewardVideoRewarded(const platform::sdk::Reward& reward);
    void HandleRewardVideoClosed();
    void HandleBannerLoaded();
    void HandleBannerFailedToLoad(const std::string& error);
    void HandleBannerOpened();
    void HandleBannerClosed();

private:
    void send(TypesAds type, const std::string& phase, std::optional<DataReward> data = {});
};

} // namespace Plugins::Ads
