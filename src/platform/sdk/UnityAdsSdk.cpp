// UnityAdsSdk: the placements' readiness is kept here; every callback reaches the listeners on the
// main thread through the SDK host.
#include "platform/sdk/UnityAdsSdk.h"

#include "platform/sdk/AdNetworkSettings.h"
#include "platform/sdk/FullScreenAdView.h"
#include "platform/sdk/SdkHost.h"

#include <algorithm>
#include <map>

namespace platform::sdk {

namespace {

// Plays the part of an ad network whose placements cycle between loading, ready and shown.
// Initialize calls prepare() for each placement, which after a delay marks it ready and tells the
// listeners, or reports an error. Show uses up that readiness, opens the full-screen view, and at
// its close reports the result and calls prepare() again. The state behind S() is shared by all of
// this, and events are not repeated for listeners added later.
const char* const kNetwork = "unityads";

struct State {
    std::vector<IUnityAdsListener*> listeners;
    // A placement without an entry counts as not ready, just like one set to false.
    std::map<std::string, bool> ready;
    bool initialized = false;
    bool showing = false;
};

State& S()
{
    static State s;
    return s;
}

bool known(const std::string& placementId)
{
    return std::find(UnityAdsSdk::Placements.begin(), UnityAdsSdk::Placements.end(), placementId) !=
           UnityAdsSdk::Placements.end();
}

template <typename F> void notify(F f)
{
    const std::vector<IUnityAdsListener*> listeners = S().listeners; // a callback may change the list
    // The round goes by the copy, so a listener added from a callback first hears the next event.
    for (IUnityAdsListener* l : listeners)
        f(*l);
}

void prepare(const std::string& placementId)
{
    const AdNetworkSettings s = AdNetworkSettings::Read(kNetwork);
    SdkHost::After(s.readyAfterSeconds, [placementId, fail = s.failToLoad] {
        if (fail) {
            notify(
                [&](IUnityAdsListener& l) { l.OnUnityAdsDidError("No fill for placement " + placementId); });
            // The placement stays unready after a failed load, and no new attempt is scheduled
            // here.
            return;
        }
        S().ready[placementId] = true;
        notify([&](IUnityAdsListener& l) { l.OnUnityAdsReady(placementId); });
    });
}

} // namespace

void UnityAdsSdk::AddListener(IUnityAdsListener* listener)
{
    if (listener && std::find(S().listeners.begin(), S().listeners.end(), listener) == S().listeners.end())
        S().listeners.push_back(listener);
}

void UnityAdsSdk::RemoveListener(IUnityAdsListener* listener)
{
    std::erase(S().listeners, listener);
}

void UnityAdsSdk::Initialize(const std::string& gameId, bool)
{
    // An empty id leaves the SDK uninitialised, so a later call with a real id still works. Once
    // that has happened, further calls do nothing and the placements are not prepared twice.
    if (S().initialized || gameId.empty())
        return;
    S().initialized = true;
    for (const std::string& placement : Placements)
        prepare(placement);
}

bool UnityAdsSdk::IsInitialized()
{
    return S().initialized;
}

bool UnityAdsSdk::IsReady(const std::string& placementId)
{
    auto it = S().ready.find(placementId);
    // While one ad is showing, every placement reports not ready, even one that has loaded.
    return S().initialized && !S().showing && it != S().ready.end() && it->second;
}

void UnityAdsSdk::Show(const std::string& placementId)
{
    if (!known(placementId) || !IsReady(placementId))
        return;
    // Cleared before the outcome is known, so one load pays for one attempt to show, failed or
    // not.
    S().ready[placementId] = false;
    const AdNetworkSettings s = AdNetworkSettings::Read(kNetwork);
    if (s.failToShow) {
        // The failure arrives on a later frame, never from inside Show, and the placement then
        // loads again.
        SdkHost::After(0, [placementId] {
            notify([&](IUnityAdsListener& l) { l.OnUnityAdsDidFinish(placementId, ShowResult::Failed); });
            prepare(placementId);
        });
        return;
    }
    S().showing = true;
    FullScreenAdView::Open(
        "Unity Ads",
        [placementId, watched = s.rewardOnClose] {
            // Cleared before the listeners hear of the finish, so one of them can show another
            // ready placement from its callback.
            S().showing = false;
            const ShowResult result = watched ? ShowResult::Finished : ShowResult::Skipped;
            notify([&](IUnityAdsListener& l) { l.OnUnityAdsDidFinish(placementId, result); });
            prepare(placementId);
        },
        s.closeAfterSeconds);
    notify([&](IUnityAdsListener& l) { l.OnUnityAdsDidStart(placementId); });
}

} // namespace platform::sdk
