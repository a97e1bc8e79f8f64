// UnityAds: "init" is reported inside Initialize, so the manager's preload runs at once; readiness
// then follows the SDK's placements.
#include "Plugins/Ads/UnityAds.h"

namespace Plugins::Ads {

using platform::sdk::ShowResult;
using platform::sdk::UnityAdsSdk;

namespace {
// Bridges the manager's calls and the SDK's callbacks. Initialize has to succeed first: until it
// sets isInit, Load, Show and checkLoaded answer false. Show only starts an ad; what becomes of it
// arrives later through the OnUnityAds callbacks, which map the placement id back to a type and
// pass it on through send. Banners have no placement here and are refused.
const char* const kNetwork = "unityads";
}

UnityAds::~UnityAds()
{
    // The SDK holds this raw pointer from Initialize on, so it must be withdrawn before the object
    // goes away.
    UnityAdsSdk::RemoveListener(this);
}

void UnityAds::send(TypesAds type, const std::string& phase, std::optional<DataReward> data)
{
    if (_listener)
        _listener(EventAds{kNetwork, phase, type, std::move(data), false});
}

TypesAds UnityAds::typeByPlacement(const std::string& placementId) const
{
    if (placementId == adPlacementIdInterstitial)
        return TypesAds::interstitial;
    if (placementId == adPlacementIdRewardedVideo)
        return TypesAds::rewardedVideo;
    return TypesAds::none;
}

void UnityAds::Initialize(const DataAds& data, EventListener listener)
{
    gameId = data.AppId.android;
    // Without a game id isInit stays false and the SDK is never started.
    if (!gameId || gameId->empty())
        return;
    _listener = std::move(listener);
    isInit = true;
    // Registering comes before the SDK starts, and _listener is already stored, so an early ready
    // callback is not lost.
    UnityAdsSdk::AddListener(this);
    UnityAdsSdk::Initialize(*gameId, testMode);
    send(TypesAds::none, "init");
}

bool UnityAds::Load(TypesAds adType, LoadListener listener)
{
    if (adType == TypesAds::banner || !isInit)
        return false;
    const std::string* placement = adType == TypesAds::rewardedVideo  ? &adPlacementIdRewardedVideo
                                   : adType == TypesAds::interstitial ? &adPlacementIdInterstitial
                                                                      : nullptr;
    // The listener is the only place the outcome goes, so a load without one is refused even when
    // the placement is ready.
    if (!placement || !listener)
        return false;
    if (UnityAdsSdk::IsReady(*placement)) {
        listener(adType, "loaded");
        return true;
    }
    // This "failed" reaches the passed listener only; if the placement fills later,
    // OnUnityAdsReady sends "loaded" to _listener.
    listener(adType, "failed");
    return false;
}

bool UnityAds::Show(TypesAds adType)
{
    if (adType == TypesAds::banner || !isInit)
        return false;
    if (adType == TypesAds::rewardedVideo)
        return ShowRewardedVideo();
    if (adType == TypesAds::interstitial)
        return ShowInterstitial();
    return false;
}

void UnityAds::Hide(TypesAds) {}

bool UnityAds::ShowInterstitial()
{
    if (!UnityAdsSdk::IsReady(adPlacementIdInterstitial))
        return false;
    UnityAdsSdk::Show(adPlacementIdInterstitial);
    return true;
}

bool UnityAds::ShowRewardedVideo(std::function<void(const std::string&, double)> onRewarded)
{
    if (!UnityAdsSdk::IsReady(adPlacementIdRewardedVideo))
        return false;
    // Stored before the SDK starts the ad so the finish callback finds it. Show passes no handler,
    // which also drops one left from an earlier ad.
    _onRewarded = std::move(onRewarded);
    UnityAdsSdk::Show(adPlacementIdRewardedVideo);
    return true;
}

bool UnityAds::checkLoaded(TypesAds adType)
{
    if (adType == TypesAds::banner || !isInit)
        return false;
    if (adType == TypesAds::rewardedVideo)
        return UnityAdsSdk::IsReady(adPlacementIdRewardedVideo);
    if (adType == TypesAds::interstitial)
        return UnityAdsSdk::IsReady(adPlacementIdInterstitial);
    return false;
}

bool UnityAds::CheckLoadedInterstitial() const
{
    // Unlike checkLoaded, this asks the SDK without looking at isInit.
    return UnityAdsSdk::IsReady(adPlacementIdInterstitial);
}

bool UnityAds::CheckLoadedRewardedVideo() const
{
    return UnityAdsSdk::IsReady(adPlacementIdRewardedVideo);
}

void UnityAds::OnUnityAdsReady(const std::string& placementId)
{
    const TypesAds type = typeByPlacement(placementId);
    // Placements other than the two configured ones map to none and are ignored.
    if (type != TypesAds::none)
        send(type, "loaded");
}

void UnityAds::OnUnityAdsDidError(const std::string&) {}

void UnityAds::OnUnityAdsDidStart(const std::string& placementId)
{
    const TypesAds type = typeByPlacement(placementId);
    if (type != TypesAds::none)
        send(type, "displayed");
}

void UnityAds::OnUnityAdsDidFinish(const std::string& placementId, ShowResult result)
{
    const TypesAds type = typeByPlacement(placementId);
    if (type == TypesAds::none)
        return;
    // Failed and Skipped each send one event and no "closed"; a finished rewarded video sends
    // "reward" and then "closed".
    switch (result) {
    case ShowResult::Failed:
        send(type, "failed");
        break;
    case ShowResult::Skipped:
        send(type, "skipped");
        break;
    case ShowResult::Finished:
        if (type == TypesAds::rewardedVideo) {
            // The per-show handler runs before the general "reward" event, and both carry the same
            // type and amount.
            if (_onRewarded)
                _onRewarded("coins", 1);
            send(type, "reward", DataReward{"coins", 1});
            send(type, "closed");
        } else {
            send(type, "closed");
        }
        break;
    }
}

} // namespace Plugins::Ads
