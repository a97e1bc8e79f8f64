// UnityAdsSdk: the stand-in for the SDK of the UnityAds network — a listener, initialisation with a
// game id, placements that become ready, and shows whose outcome arrives through the finish
// callback. Timing and faults come from the "sdk.unityads" settings block (AdNetworkSettings).
#pragma once

#include <string>
#include <vector>

namespace platform::sdk {

enum class ShowResult { Failed, Skipped, Finished };

class IUnityAdsListener {
public:
    virtual ~IUnityAdsListener() = default;
    virtual void OnUnityAdsReady(const std::string& placementId) = 0;
    virtual void OnUnityAdsDidError(const std::string& message) = 0;
    virtual void OnUnityAdsDidStart(const std::string& placementId) = 0;
    virtual void OnUnityAdsDidFinish(const std::string& placementId, ShowResult result) = 0;
};

class UnityAdsSdk {
public:
    // The placements the game's account defines on the network's side.
    static inline const std::vector<std::string> Placements = {"video", "rewardedVideo"};

    static void AddListener(IUnityAdsListener* listener);
    static void RemoveListener(IUnityAdsListener* listener);
    // Each placement becomes ready a moment later (or, with failToLoad, reports an error instead).
    static void Initialize(const std::string& gameId, bool testMode);
    static bool IsInitialized();
    static bool IsReady(const std::string& placementId);
    // Shows a ready placement; it is ready again a moment after the view closes.
    static void Show(const std::string& placementId);
};

} // namespace platform::sdk
