// UnityAds: the UnityAds network behind the manager's adapter contract ("unityads"). The SDK
// prepares its placements itself, so a load only reports readiness; the adapter is also the SDK's
// listener and turns its callbacks into EventAds.
#pragma once

#include "Plugins/Ads/AdNetwork.h"
#include "platform/sdk/UnityAdsSdk.h"

#include <string>

namespace Plugins::Ads {

class UnityAds : public AdNetwork, public platform::sdk::IUnityAdsListener {
public:
    bool isInit = false;
    OptString gameId;
    bool testMode = false;
    std::string adPlacementIdInterstitial = "video";
    std::string adPlacementIdRewardedVideo = "rewardedVideo";
    std::function<void(const std::string&, double)> _onRewarded;
    EventListener _listener;

    ~UnityAds() override;

    void Initialize(const DataAds& data, EventListener listener = {}) override;
    bool Load(TypesAds adType, LoadListener listener = {}) override;
    bool Show(TypesAds adType) override;
    void Hide(TypesAds adType) override;
    bool checkLoaded(TypesAds adType) override;
    bool preparesItsOwnAds() const override { return true; }
    bool endsShowsWithoutClose() const override { return true; }

    bool ShowInterstitial();
    bool ShowRewardedVideo(std::function<void(const std::string&, double)> onRewarded = {});
    bool CheckLoadedInterstitial() const;
    bool CheckLoadedRewardedVideo() const;

    void OnUnityAdsReady(const std::string& placementId) override;
    void OnUnityAdsDidError(const std::string& message) override;
    void OnUnityAdsDidStart(const std::string& placementId) override;
    void OnUnityAdsDidFinish(const std::string& placementId, platform::sdk::ShowResult result) override;

private:
    TypesAds typeByPlacement(const std::string& placementId) const;
    void send(TypesAds type, const std::string& phase, std::optional<DataReward> data = {});
};

} // namespace Plugins::Ads
