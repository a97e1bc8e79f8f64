// MobileAds: the stand-in for the AdMob SDK — initialisation, the main-thread executor, and the
// interstitial, rewarded and banner ad objects with their events. Loads and shows behave as the
// "sdk.admob" settings block says (AdNetworkSettings); events arrive on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform::sdk {

struct AdRequest {}; // no targeting

struct Reward {
    std::string Type;
    double Amount = 0;
};

enum class AdPosition : int {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};
enum class AdSize { Banner }; // the standard banner size

class MobileAds {
public:
    // onInit runs once, a moment later, when the SDK is ready.
    static void Initialize(std::function<void()> onInit);
    // Runs action on the main thread at a later frame.
    static void RunOnMainThread(std::function<void()> action);
    // Loads started so far (tests and the operator's figures).
    static int LoadCount();
};

// A full-screen ad (interstitial or rewarded): load, is-loaded test, show; each load or show is
// good for one showing. Destroyed or dropped objects raise no more events.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    explicit FullScreenAd(std::string adUnitId, bool rewarded);
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return loaded; }
    void Show();
    void Destroy();
    const std::string& unitId() const { return adUnitId; }

    std::function<void()> OnAdLoaded;
    std::function<void(const std::string& error)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;
    std::function<void(const Reward&)> OnUserEarnedReward; // rewarded ads only

private:
    std::string adUnitId;
    bool rewarded;
    bool loaded = false;
    bool loading = false;
    bool destroyed = false;
};

class InterstitialAd : public FullScreenAd {
public:
    explicit InterstitialAd(std::string adUnitId) : FullScreenAd(std::move(adUnitId), false) {}
};

class RewardedAd : public FullScreenAd {
public:
    explicit RewardedAd(std::string adUnitId) : FullScreenAd(std::move(adUnitId), true) {}
};

// A banner strip; the stand-in draws nothing and only reports its events.
class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    void LoadAd(const AdRequest& request);
    void Destroy();
    bool isDestroyed() const { return destroyed; }
    AdPosition position() const { return adPosition; }

    std::function<void()> OnAdLoaded;
    std::function<void(const std::string& error)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;

private:
    std::string adUnitId;
    AdPosition adPosition;
    bool destroyed = false;
};

} // namespace platform::sdk
