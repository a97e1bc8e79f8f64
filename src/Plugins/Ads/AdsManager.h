// AdsManager: the process-wide ad mediation service. Fetches its rules from the ads server, starts
// the networks the rules leave on, preloads one ad per type and, asked to show one, picks the
// network by the type's mode (fixed, with fallbacks, weighted draw or server sequence) under the
// server's start and frequency rules.
#pragma once

#include "Plugins/Ads/AdNetwork.h"
#include "Plugins/Ads/AdsTypes.h"
#include "platform/json/JSONNode.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Plugins::Ads {

class Admob;

class AdsManager {
public:
    struct PriorityNetwork {
        int banner = 0;
        int interstitial = 0;
        int rewardedVideo = 0;
    };
    struct Configs {
        OptString AppId;
        OptString UrlServer;
        OptString CountryLocation;
        std::shared_ptr<PriorityNetwork> priorityNetwork; // shared with the manager, not copied
        // Per network by its name ("admob", "unityads", "zelvaneAds"); a network left out keeps its
        // defaults.
        std::map<std::string, DataAds> networks;
    };
    struct Result {
        OptString reponse;
        OptString error;
        long status = 0;
    };
    struct DataFile {
        int countStartAds = 0;
    };

    static inline bool isShow = false;
    static inline std::string AppId = "YOUR_APP_ID";
    static inline std::string UrlServer; // the "AdsUrlServer" setting until a Configs says otherwise
    static inline std::string x_api_key; // the "X_API_KEY" setting
    // The adapter of a network of AdNetworkTable() by its name; null for any other name.
    static AdNetwork* network(const std::string& name);
    template <typename T> static T& adapter(const std::string& name)
    {
        return dynamic_cast<T&>(*network(name));
    }
    // Banners are AdMob's alone.
    static Admob& admob();
    // Each network's configuration by its name, defaults until configured.
    static inline std::map<std::string, DataAds> dataAds;
    static inline std::shared_ptr<PriorityNetwork> priorityNetwork =
        std::make_shared<PriorityNetwork>(PriorityNetwork{0, 0, 0});
    static inline std::function<void(TypesAds)> onDisplayed, onClosed;
    static inline std::function<void(const std::string&, double)> onRewarded;
    static inline OptString CountryCode;
    static inline OptString CountryLocation;
    static inline platform::JSONNode InfoApp = platform::JSONNode::NewObject();
    static inline int indexSequenceShowInterstitial = 1;
    static inline int indexSequenceShowReward = 1;
    static inline int countStartShow = 0;
    static inline int countShowInterstitial = 0;
    static inline int countShowRewardedVideo = 0;
    static inline float timeShowInterstitial = 0;
    // The mode names of the ads server's rules: mode number p names adNetworks[p-1]. A name that
    // is a network of the table puts it first ("unityads") or alone ("unityads_only"); other network
    // names fall to the table's first network.
    static inline const std::vector<std::string> adNetworks = {"admob",
                                                               "chartboost",
                                                               "admob_only",
                                                               "chartboost_only",
                                                               "random",
                                                               "vungle",
                                                               "vungle_only",
                                                               "unityads",
                                                               "unityads_only",
                                                               "ironsource",
                                                               "ironsource_only",
                                                               "fbAudienceNetwork",
                                                               "fbAudienceNetwork_only",
                                                               "zelvaneAds",
                                                               "zelvaneAds_only",
                                                               "sequence"};
    // The networks the ads server knows, in its order; the table's networks have state beside them.
    static inline const std::vector<std::string> adNetworksName = {
        "admob", "chartboost", "unityads", "ironsource", "vungle", "fbAudienceNetwork", "zelvaneAds"};
    static inline platform::JSONNode priorityShowRandom = platform::JSONNode::NewObject();
    static inline platform::JSONNode variablesState = platform::JSONNode::NewObject();
    static inline std::string Platform = "android";
    static inline std::string Device_ID, Device_Name, Resolution; // filled from the device at Initialize
    static inline OptString filenameSave;
    static inline DataFile dataFile{0};
    static inline bool isGetDataSuccess = false;
    static inline bool isRequestData = false;

    // Sees every event a network reports, before the manager acts on it (analytics, logs, tests).
    static inline EventListener eventObserver;
    // The last good rules reply, kept enciphered; a run whose request fails goes by it.
    static std::string RulesCacheFile();

    static void Initialize(const Configs& configs);
    // True when a network started showing (no callback follows when it is false).
    static bool ShowInterstitial(std::function<void(int)> onClosed = {},
                                 std::function<void(int)> onDisplayed = {}, bool isAlway = false);
    static bool ShowRewardedVideo(std::function<void(const std::string&, double)> onReward = {},
                                  std::function<void(int)> onClosed = {},
                                  std::function<void(int)> onDisplayed = {});
    static void ShowBanner(PositionBanner pos = PositionBanner::Top);
    static void HideBanner();
    static bool CheckLoadedInterstitial();
    static bool CheckLoadedRewardedVideo();
    static bool CheckEnabledReward();

    // Internal steps, public so the adapters' tests can drive them one at a time.
    static void initListener(const EventAds& e);
    static void InitNetworks();
    static void Load();
    static void LoadByType(TypesAds type);
    static bool Show(TypesAds type);
    static bool CheckShow();
    static bool checkLoaded(TypesAds type);
    static bool checkEnabled(TypesAds type);
    static bool checkEnabledByType(TypesAds type, int code);
    static int getPriorityNetworkByType(TypesAds type);
    static void GetData(std::function<void(bool)> onComplete = {});
    static void SetDataAds(const Configs& configs);
    static void SetDataAds(const platform::JSONNode& data);
    static void ApplyRules(const platform::JSONNode& reply);
    static void LoadFile();
    static void SaveFile();
    static std::string StartCounterPath();

    // The draw of the "random" mode and the house network's random picks share this generator;
    // tests seed it for repeatable draws.
    static void SetRandomSeed(uint32_t seed);
    static int RandomInt(int lowInclusive, int highInclusive);

    // One network: a load that calls onFailed when it cannot start or fails, and a show that starts
    // a fresh load when it finds nothing ready.
    static void LoadOn(const std::string& network, TypesAds type, std::function<void()> onFailed);
    static bool ShowOn(const std::string& network, TypesAds type);
    // The chains: the network first, then the others in the table's order (a load comes back to
    // the first network once more at the end).
    static void LoadPriority(const std::string& network, TypesAds type);
    static bool ShowPriority(const std::string& network, TypesAds type);
};

} // namespace Plugins::Ads
