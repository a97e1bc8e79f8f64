// Admob: each load makes a fresh SDK ad object (the old interstitial destroyed, the old rewarded
// ad dropped), so an ad loaded earlier and not shown is discarded by the next load.
#include "Plugins/Ads/Admob.h"

#include "platform/sdk/MobileAds.h"

namespace Plugins::Ads {

using namespace platform::sdk;

namespace {

// Must equal this network's name in AdNetworkTable, because AdsManager uses the name in each event
// to find both the adapter and its state record.
const char* const kNetwork = "admob";

bool hasText(const OptString& s)
{
    return s && !s->empty();
}

} // namespace

// Events raised while no listener is set are dropped without an error. Data is moved into the
// event and stays empty for every phase but "reward".
void Admob::send(TypesAds type, const std::string& phase, std::optional<DataReward> data)
{
    if (_listener)
        _listener(EventAds{kNetwork, phase, type, std::move(data), false});
}

void Admob::Initialize(const DataAds& data, EventListener listener)
{
    // An absent unit id becomes an empty string, which the two load methods test for. The ids are
    // copied before the app id check, so they are refreshed even when Initialize returns early.
    adUnitIdBanner = data.UnitId.android.banner.value_or("");
    adUnitIdInterstitial = data.UnitId.android.interstitial.value_or("");
    adUnitIdReward = data.UnitId.android.rewardedVideo.value_or("");
    // Without an Android app id the SDK is not started and no "init" goes out, so the manager
    // never marks this network as ready.
    if (!hasText(data.AppId.android))
        return;
    // Stored before the SDK starts, so the "init" event finds a listener to go to.
    _listener = std::move(listener);
    isInit = true;
    // The SDK's completion is handed to the main thread before "init" is sent, because the
    // manager's handler takes no lock and starts loading ads at once.
    MobileAds::Initialize([this] { MobileAds::RunOnMainThread([this] { send(TypesAds::none, "init"); }); });
}

bool Admob::Load(TypesAds adType, LoadListener listener)
{
    // Banners have no separate load, since ShowBanner creates and loads one in a single step. A
    // false from here lets the manager's chain go on to its next network.
    if (adType == TypesAds::banner || !isInit)
        return false;
    if (adType == TypesAds::rewardedVideo)
        return LoadRewardVideo(std::move(listener));
    if (adType == TypesAds::interstitial)
        return LoadInterstitial(std::move(listener));
    return false;
}

bool Admob::LoadInterstitial(LoadListener listener)
{
    // Checked before InitInterstitial, so a missing unit id leaves the present ad in place.
    if (adUnitIdInterstitial.empty())
        return false;
    InitInterstitial();
    // Set before LoadAd, so the result reaches this request's listener. An empty listener also
    // replaces the earlier one.
    _onLoadInterstitial = std::move(listener);
    interstitial->LoadAd(AdRequest{});
    return true;
}

void Admob::InitInterstitial()
{
    if (interstitial)
        interstitial->Destroy();
    interstitial = std::make_shared<InterstitialAd>(adUnitIdInterstitial);
    // The handlers capture a bare this, so the adapter must outlive the ad object. AdsManager
    // keeps its adapters for the whole process.
    interstitial->OnAdLoaded = [this] { HandleInterstitialLoaded(); };
    interstitial->OnAdFailedToLoad = [this](const std::string& e) { HandleInterstitialFailedToLoad(e); };
    interstitial->OnAdOpening = [this] { HandleInterstitialOpened(); };
    interstitial->OnAdClosed = [this] { HandleInterstitialClosed(); };
}

bool Admob::LoadRewardVideo(LoadListener listener)
{
    if (adUnitIdReward.empty())
        return false;
    InitRewardVideo();
    // Same order as for interstitials: new ad, then listener, then LoadAd.
    _onLoadRewardedVideo = std::move(listener);
    rewardVideo->LoadAd(AdRequest{});
    return true;
}

void Admob::InitRewardVideo()
{
    rewardVideo = std::make_shared<RewardedAd>(adUnitIdReward);
    rewardVideo->OnAdLoaded = [this] { HandleRewardVideoLoaded(); };
    rewardVideo->OnAdFailedToLoad = [this](const std::string& e) { HandleRewardVideoFailedToLoad(e); };
    rewardVideo->OnAdOpening = [this] { HandleRewardVideoOpened(); };
    rewardVideo->OnUserEarnedReward = [this](const Reward& r) { HandleRewardVideoRewarded(r); };
    rewardVideo->OnAdClosed = [this] { HandleRewardVideoClosed(); };
}

bool Admob::Show(TypesAds adType)
{
    if (!isInit)
        return false;
    switch (adType) {
    case TypesAds::banner:
        // The result says only that a banner request was started. Whether it filled comes later as
        // a "loaded" or "failed" event.
        ShowBanner(PositionBanner::Top);
        return true;
    case TypesAds::interstitial:
        return ShowInterstitial();
    case TypesAds::rewardedVideo:
        return ShowRewardedVideo();
    default:
        return false;
    }
}

bool Admob::ShowInterstitial()
{
    // False when no ad is ready, which makes the manager start a load here and, in a chain, ask
    // the next network.
    if (!interstitial || !interstitial->IsLoaded())
        return false;
    interstitial->Show();
    return true;
}

bool Admob::ShowRewardedVideo(std::function<void(const std::string&, double)> onRewarded)
{
    if (!rewardVideo || !rewardVideo->IsLoaded())
        return false;
    // Replaced on every show. Show passes no callback, so it clears one left by an earlier direct
    // call.
    _onRewarded = std::move(onRewarded);
    rewardVideo->Show();
    return true;
}

bool Admob::ShowBanner(PositionBanner pos)
{
    const int p = static_cast<int>(pos);
    // The two enums are matched by number, so their orders must agree for 0 to 6. Any other value,
    // such as 7 or -1, gives Top.
    const AdPosition position = p >= 0 && p <= 6 ? static_cast<AdPosition>(p) : AdPosition::Top;
    bannerView = std::make_shared<BannerView>(adUnitIdBanner, AdSize::Banner, position);
    bannerView->OnAdLoaded = [this] { HandleBannerLoaded(); };
    bannerView->OnAdFailedToLoad = [this](const std::string& e) { HandleBannerFailedToLoad(e); };
    bannerView->OnAdOpening = [this] { HandleBannerOpened(); };
    bannerView->OnAdClosed = [this] { HandleBannerClosed(); };
    bannerView->LoadAd(AdRequest{});
    return true;
}

void Admob::Hide(TypesAds adType)
{
    // Full-screen ads are ignored here; the only thing that can be hidden is a banner.
    if (adType == TypesAds::banner && isInit && bannerView)
        bannerView->Destroy();
}

void Admob::HideBanner()
{
    if (bannerView)
        bannerView->Destroy();
}

bool Admob::checkLoaded(TypesAds adType)
{
    if (adType == TypesAds::banner || !isInit)
        return false;
    if (adType == TypesAds::rewardedVideo)
        return CheckLoadedRewardedVideo();
    if (adType == TypesAds::interstitial)
        return CheckLoadedInterstitial();
    return false;
}

bool Admob::CheckLoadedInterstitial() const
{
    return interstitial && interstitial->IsLoaded();
}

bool Admob::CheckLoadedRewardedVideo() const
{
    return rewardVideo && rewardVideo->IsLoaded();
}

void Admob::HandleInterstitialLoaded()
{
    // The load's own listener hears the result before the manager does. It is kept afterwards,
    // until the next load replaces it.
    if (_onLoadInterstitial)
        _onLoadInterstitial(TypesAds::interstitial, "loaded");
    send(TypesAds::interstitial, "loaded");
}

void Admob::HandleInterstitialFailedToLoad(const std::string&)
{
    // Here the listener moves the manager's chain on to another network, and only then does the
    // event clear this network's loading flag. The SDK's error text is not passed on.
    if (_onLoadInterstitial)
        _onLoadInterstitial(TypesAds::interstitial, "failed");
    send(TypesAds::interstitial, "failed");
}

void Admob::HandleInterstitialOpened()
{
    send(TypesAds::interstitial, "displayed");
}

void Admob::HandleInterstitialClosed()
{
    send(TypesAds::interstitial, "closed");
}

void Admob::HandleRewardVideoLoaded()
{
    if (_onLoadRewardedVideo)
        _onLoadRewardedVideo(TypesAds::rewardedVideo, "loaded");
    send(TypesAds::rewardedVideo, "loaded");
}

void Admob::HandleRewardVideoFailedToLoad(const std::string&)
{
    if (_onLoadRewardedVideo)
        _onLoadRewardedVideo(TypesAds::rewardedVideo, "failed");
    send(TypesAds::rewardedVideo, "failed");
}

void Admob::HandleRewardVideoOpened()
{
    send(TypesAds::rewardedVideo, "displayed");
}

void Admob::HandleRewardVideoRewarded(const Reward& reward)
{
    // The direct caller's callback runs first, then the event carries the same values: a reward of
    // type "coins" and amount 10 reaches both as "coins" and 10.
    if (_onRewarded)
        _onRewarded(reward.Type, reward.Amount);
    send(TypesAds::rewardedVideo, "reward", DataReward{reward.Type, reward.Amount});
}

void Admob::HandleRewardVideoClosed()
{
    send(TypesAds::rewardedVideo, "closed");
}

void Admob::HandleBannerLoaded()
{
    // Banners have no per-load listener, so their results go out only as events.
    send(TypesAds::banner, "loaded");
}

void Admob::HandleBannerFailedToLoad(const std::string&)
{
    send(TypesAds::banner, "failed");
}

void Admob::HandleBannerOpened()
{
    send(TypesAds::banner, "displayed");
}

void Admob::HandleBannerClosed()
{
    send(TypesAds::banner, "closed");
}

} // namespace Plugins::Ads
