// MobileAds: every outcome is scheduled on the SDK host after the configured delay. Pending loads
// hold their ad object weakly, so a replaced or destroyed object never reports a load; an ad on
// screen is held until it closes.
#include "platform/sdk/MobileAds.h"

#include "platform/sdk/AdNetworkSettings.h"
#include "platform/sdk/FullScreenAdView.h"
#include "platform/sdk/SdkHost.h"

namespace platform::sdk {

namespace {

const char* const kNetwork = "admob";
int loadCount = 0;

} // namespace

void MobileAds::Initialize(std::function<void()> onInit)
{
    const AdNetworkSettings s = AdNetworkSettings::Read(kNetwork);
    // Real SDKs finish on a thread of their own; the callback is not on the main thread there, which
    // is why callers hand it to RunOnMainThread.
    SdkHost::After(s.initAfterSeconds, [onInit = std::move(onInit)] {
        if (onInit)
            onInit();
    });
}

void MobileAds::RunOnMainThread(std::function<void()> action)
{
    SdkHost::After(0, std::move(action));
}

int MobileAds::LoadCount()
{
    return loadCount;
}

FullScreenAd::FullScreenAd(std::string unitId, bool isRewarded)
    : adUnitId(std::move(unitId)), rewarded(isRewarded)
{
}

void FullScreenAd::LoadAd(const AdRequest&)
{
    if (destroyed || loading)
        return;
    ++loadCount;
    loading = true;
    loaded = false;
    const AdNetworkSettings s = AdNetworkSettings::Read(kNetwork);
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    SdkHost::After(s.readyAfterSeconds, [weak, fail = s.failToLoad || adUnitId.empty()] {
        auto self = weak.lock();
        if (!self || self->destroyed)
            return;
        self->loading = false;
        if (fail) {
            if (self->OnAdFailedToLoad)
                self->OnAdFailedToLoad("No fill");
            return;
        }
        self->loaded = true;
        if (self->OnAdLoaded)
            self->OnAdLoaded();
    });
}

void FullScreenAd::Show()
{
    if (destroyed || !loaded)
        return;
    loaded = false; // one showing a load
    const AdNetworkSettings s = AdNetworkSettings::Read(kNetwork);
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    if (s.failToShow) {
        // The ad cannot open: the SDK dismisses it at once, unpaid, so its caller is not left waiting.
        SdkHost::After(0, [weak] {
            auto self = weak.lock();
            if (self && !self->destroyed && self->OnAdClosed)
                self->OnAdClosed();
        });
        return;
    }
    // The SDK holds an ad while it is on screen, so a rewarded ad the game has since dropped still
    // reports its reward and close.
    FullScreenAdView::Open(
        "AdMob",
        [self = shared_from_this(), s] {
            if (self->destroyed)
                return;
            if (self->rewarded && s.rewardOnClose && self->OnUserEarnedReward)
                self->OnUserEarnedReward(Reward{s.rewardType, s.rewardAmount});
            if (self->OnAdClosed)
                self->OnAdClosed();
        },
        s.closeAfterSeconds);
    if (OnAdOpening)
        OnAdOpening();
}

void FullScreenAd::Destroy()
{
    destroyed = true;
    loaded = false;
}

BannerView::BannerView(std::string unitId, AdSize, AdPosition position)
    : adUnitId(std::move(unitId)), adPosition(position)
{
}

void BannerView::LoadAd(const AdRequest&)
{
    if (destroyed)
        return;
    ++loadCount;
    const AdNetworkSettings s = AdNetworkSettings::Read(kNetwork);
    std::weak_ptr<BannerView> weak = weak_from_this();
    SdkHost::After(s.readyAfterSeconds, [weak, fail = s.failToLoad || adUnitId.empty()] {
        auto self = weak.lock();
        if (!self || self->destroyed)
            return;
        if (fail) {
            if (self->OnAdFailedToLoad)
                self->OnAdFailedToLoad("No fill");
        } else if (self->OnAdLoaded) {
            self->OnAdLoaded();
        }
    });
}

void BannerView::Destroy()
{
    destroyed = true;
}

} // namespace platform::sdk
