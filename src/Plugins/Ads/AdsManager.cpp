// AdsManager: the rules request and merge, network start, the load and show chains by mode, and the
// events every network reports back.
#include "Plugins/Ads/AdsManager.h"

#include "Library/WebService.h"
#include "Library/libFile.h"
#include "Plugins/Ads/Admob.h"
#include "Plugins/Ads/CoroutineAdsHandler.h"
#include "Plugins/Ads/Md5.h"
#include "Plugins/Ads/UnityAds.h"
#include "Plugins/Ads/ZelvaneAds.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/file/WholeFile.h"
#include "platform/json/Settings.h"
#include "platform/net/Http.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace Plugins::Ads {

using platform::JSONNode;

namespace {

constexpr double kRulesTimeoutSeconds = 20; // a hung ads server never keeps the request open
const int kDefaultBounds[7] = {2, 5, 8, 11, 14, 17, 20};

// The network whose show is in flight, so a UnityAds video that fails or is skipped on screen can
// end the request as a close would.
std::string showingNetwork;
TypesAds showingType = TypesAds::none;

std::mt19937& generator()
{
    static std::mt19937 g{std::random_device{}()};
    return g;
}

std::string trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::vector<std::string> split(const std::string& text, char at)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(at, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

std::optional<int> strictInt(const std::string& text)
{
    const std::string t = trim(text);
    int value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return value;
}

JSONNode loadState(const std::string& network)
{
    return AdsManager::variablesState.Get(network).Get("isLoad");
}

bool isLoading(const std::string& network, TypesAds type)
{
    return loadState(network).Get(TypeName(type)).AsBool();
}

void setLoading(const std::string& network, TypesAds type, bool value)
{
    AdsManager::variablesState[network]["isLoad"][TypeName(type)] = value;
}

bool isInitialised(const std::string& network)
{
    return AdsManager::variablesState.Get(network).Get("isInit").AsBool();
}

OptString textOf(const JSONNode& node)
{
    if (node.IsNone())
        return std::nullopt;
    return node.Value();
}

UnitType unitTypeOf(const JSONNode& node)
{
    return UnitType{textOf(node.Get("banner")), textOf(node.Get("interstitial")),
                    textOf(node.Get("rewardedVideo"))};
}

// The per-call listener of a chain step: only "failed" moves the chain on.
LoadListener onFailedListener(std::function<void()> onFailed)
{
    return [onFailed = std::move(onFailed)](TypesAds, const std::string& phase) {
        if (phase == "failed" && onFailed)
            onFailed();
    };
}

std::string sequenceList(TypesAds type)
{
    return AdsManager::InfoApp
        .Get(type == TypesAds::rewardedVideo ? "sequence_rewardedVideo" : "sequence_interstitial")
        .Value();
}

std::string sequenceEntry(TypesAds type, int index)
{
    const std::vector<std::string> list = split(sequenceList(type), ',');
    if (index < 1 || index > static_cast<int>(list.size()))
        return "";
    return trim(list[index - 1]);
}

int& sequenceIndex(TypesAds type)
{
    return type == TypesAds::rewardedVideo ? AdsManager::indexSequenceShowReward
                                           : AdsManager::indexSequenceShowInterstitial;
}

void randomLoad(TypesAds type)
{
    const int b = AdsManager::RandomInt(0, 3 * static_cast<int>(AdsManager::adNetworksName.size()) - 2);
    int t[7];
    const JSONNode bounds = AdsManager::InfoApp.Get(type == TypesAds::rewardedVideo ? "random_rewardedVideo"
                                                                                    : "random_interstitial");
    if (bounds.IsNone()) {
        std::copy(std::begin(kDefaultBounds), std::end(kDefaultBounds), t);
    } else {
        const std::vector<std::string> entries = split(bounds.Value(), ',');
        if (entries.size() < 7)
            return;
        for (int i = 0; i < 7; ++i) {
            std::optional<int> v = strictInt(entries[i]);
            if (!v)
                return;
            t[i] = *v;
        }
    }
    // The fourth bound closes "vungle" and the fifth "ironsource".
    const char* const picks[7] = {"admob",      "chartboost",        "unityads",  "vungle",
                                  "ironsource", "fbAudienceNetwork", "zelvaneAds"};
    std::string pick = "admob";
    int lower = std::numeric_limits<int>::min();
    for (int i = 0; i < 7; ++i) {
        if (b > lower && b <= t[i]) {
            pick = picks[i];
            break;
        }
        lower = t[i];
    }
    AdsManager::priorityShowRandom[TypeName(type)] = pick;
    if (pick == "unityads")
        AdsManager::LoadPriorityUnityAds(type);
    else if (pick == "zelvaneAds")
        AdsManager::LoadPriorityZelvaneAds(type);
    else
        AdsManager::LoadPriorityAdmob(type);
}

platform::Routine requestRules(std::string url, std::string key, std::function<void(AdsManager::Result)> done)
{
    auto request = std::make_shared<platform::HttpRequest>(platform::HttpRequest::Get(url));
    request->SetHeader("x-api-key", key).SetTimeout(kRulesTimeoutSeconds);
    request->Send();
    while (!request->isDone())
        co_await platform::NextFrame{};
    AdsManager::Result result;
    result.status = request->status();
    if (request->isSuccess() && request->error().empty())
        result.reponse = request->text();
    else
        result.error = request->error().empty() ? std::string("request failed") : request->error();
    done(std::move(result));
}

} // namespace

Admob& AdsManager::admob()
{
    static Admob instance;
    return instance;
}

UnityAds& AdsManager::unityAds()
{
    static UnityAds instance;
    return instance;
}

ZelvaneAds& AdsManager::zelvaneAds()
{
    static ZelvaneAds instance;
    return instance;
}

void AdsManager::SetRandomSeed(uint32_t seed)
{
    generator().seed(seed);
}

int AdsManager::RandomInt(int lowInclusive, int highInclusive)
{
    if (highInclusive <= lowInclusive)
        return lowInclusive;
    return std::uniform_int_distribution<int>(lowInclusive, highInclusive)(generator());
}

std::string AdsManager::StartCounterPath()
{
    return platform::Device::DataPath() + "/" + filenameSave.value_or(Md5::Hash("ads"));
}

void AdsManager::LoadFile()
{
    // The counter is four bytes; a pipe, a device or anything longer is not the game's counter.
    std::string bytes;
    int32_t count = 0;
    if (platform::ReadWholeFile(StartCounterPath(), 64, bytes).ok() && bytes.size() >= sizeof count) {
        std::memcpy(&count, bytes.data(), sizeof count);
        dataFile.countStartAds = count;
    }
}

void AdsManager::SaveFile()
{
    const int32_t count = dataFile.countStartAds;
    platform::WriteWholeFile(StartCounterPath(),
                             std::string_view(reinterpret_cast<const char*>(&count), sizeof count));
}

void AdsManager::Initialize(const Configs& configs)
{
    if (UrlServer.empty())
        UrlServer = platform::Settings::GetString("AdsUrlServer", "http://127.0.0.1:8765/adsmanager");
    if (x_api_key.empty())
        x_api_key = platform::Settings::GetString("X_API_KEY");
    Device_ID = platform::Device::DeviceUniqueIdentifier();
    Device_Name = platform::Device::DeviceName();
    Resolution = std::to_string(platform::Device::ScreenWidth()) + "x" +
                 std::to_string(platform::Device::ScreenHeight());

    CountryCode = Library::WebService::GetCountryCode();
    CountryLocation = configs.CountryLocation;

    filenameSave = Md5::Hash("ads");
    LoadFile();
    dataFile.countStartAds += 1;
    SaveFile();

    for (const std::string& name : adNetworksName) {
        JSONNode state = JSONNode::NewObject();
        state.Add("isInit", false);
        JSONNode load = JSONNode::NewObject();
        load.Add("banner", false);
        load.Add("interstitial", false);
        load.Add("rewardedVideo", false);
        state.Add("isLoad", load);
        variablesState.Set(name, state);
    }

    if (configs.UrlServer)
        UrlServer = *configs.UrlServer;
    if (configs.priorityNetwork)
        priorityNetwork = configs.priorityNetwork;
    SetDataAds(configs);

    if (configs.AppId) {
        AppId = *configs.AppId;
        GetData();
    } else {
        InitNetworks();
    }
}

void AdsManager::SetDataAds(const Configs& configs)
{
    auto merge = [](const std::optional<DataAds>& from, DataAds& into, bool withUnits) {
        if (!from)
            return;
        into.AppId.set(from->AppId);
        if (withUnits) {
            into.UnitId.android.set(from->UnitId.android);
            into.UnitId.ios.set(from->UnitId.ios);
        }
        into.adType = from->adType;
        into.adStatus = from->adStatus;
    };
    merge(configs.admob, dataAdmob, true);
    merge(configs.unity, dataUnityAds, false);
    merge(configs.zelvaneAds, dataZelvaneAds, false);
}

void AdsManager::SetDataAds(const JSONNode& data)
{
    auto merge = [&](const char* key, DataAds& into) {
        const JSONNode net = data.Get(key);
        if (net.IsNone())
            return;
        const JSONNode appId = net.Get("AppId");
        if (appId.IsObject())
            into.AppId.set({textOf(appId.Get("android")), textOf(appId.Get("ios"))});
        if (std::string(key) == "admob") {
            const JSONNode unitId = net.Get("UnitId");
            if (unitId.IsObject()) {
                if (unitId.Get("android").IsObject())
                    into.UnitId.android.set(unitTypeOf(unitId.Get("android")));
                if (unitId.Get("ios").IsObject())
                    into.UnitId.ios.set(unitTypeOf(unitId.Get("ios")));
            }
        }
        if (!net.Get("adType").IsNone())
            into.adType = net.Get("adType").AsInt();
        if (!net.Get("adStatus").IsNone())
            into.adStatus = net.Get("adStatus").AsInt();
    };
    merge("admob", dataAdmob);
    merge("unityads", dataUnityAds);
    merge("zelvaneAds", dataZelvaneAds);
}

void AdsManager::GetData(std::function<void(bool)> onComplete)
{
    if (isGetDataSuccess) {
        if (onComplete)
            onComplete(true);
        return;
    }
    if (isRequestData)
        return;
    isRequestData = true;
    using platform::Http;
    const std::string url =
        UrlServer + "/getdata?appid=" + Http::FormEncode(AppId) + "&platform=" + Http::FormEncode(Platform) +
        "&deviceid=" + Http::FormEncode(Device_ID) + "&devicename=" + Http::FormEncode(Device_Name) +
        "&resolution=" + Http::FormEncode(Resolution);
    CoroutineAdsHandler::StartStaticCoroutine(requestRules(url, x_api_key, [onComplete](Result result) {
        isRequestData = false;
        if (result.reponse) {
            const JSONNode reply = JSONNode::Parse(*result.reponse);
            ApplyRules(reply);
            if (reply.IsObject())
                Library::libFile::SaveFileJson(RulesCacheFile(), reply);
            isGetDataSuccess = true;
        } else {
            const JSONNode cached = Library::libFile::LoadFileJson(RulesCacheFile());
            if (cached.IsObject())
                ApplyRules(cached);
        }
        if (InfoApp.Get("status").IsNone() || InfoApp.Get("status").AsInt() != 0)
            InitNetworks();
        if (onComplete)
            onComplete(true);
    }));
}

std::string AdsManager::RulesCacheFile()
{
    return Md5::Hash("ads_rules");
}

void AdsManager::ApplyRules(const JSONNode& reply)
{
    if (!reply.Get("data").IsNone())
        SetDataAds(reply.Get("data"));
    if (reply.Get("app").IsObject()) {
        InfoApp = reply.Get("app");
        if (!InfoApp.Get("priority_banner").IsNone())
            priorityNetwork->banner = InfoApp.Get("priority_banner").AsInt();
        if (!InfoApp.Get("priority_interstitial").IsNone())
            priorityNetwork->interstitial = InfoApp.Get("priority_interstitial").AsInt();
        if (!InfoApp.Get("priority_rewardedVideo").IsNone())
            priorityNetwork->rewardedVideo = InfoApp.Get("priority_rewardedVideo").AsInt();
    }
    if (!CountryLocation && !reply.Get("countryCode").IsNone())
        CountryLocation = reply.Get("countryCode").Value();
}

void AdsManager::InitNetworks()
{
    auto listener = [](const EventAds& e) { initListener(e); };
    if (dataAdmob.adStatus == 1) {
        variablesState["admob"]["isInit"] = false;
        admob().Initialize(dataAdmob, listener);
    }
    if (dataUnityAds.adStatus == 1) {
        variablesState["unityads"]["isInit"] = false;
        unityAds().Initialize(dataUnityAds, listener);
    }
    if (dataZelvaneAds.adStatus == 1) {
        variablesState["zelvaneAds"]["isInit"] = false;
        dataZelvaneAds.CountryCodeDevice = CountryCode.value_or("US");
        dataZelvaneAds.LanguageDevice = Library::WebService::GetLanguageCode();
        dataZelvaneAds.CountryLocation = CountryLocation;
        zelvaneAds().Initialize(dataZelvaneAds, listener);
    }
}

void AdsManager::initListener(const EventAds& e)
{
    if (eventObserver)
        eventObserver(e);
    const std::string type = TypeName(e.Type);
    if (e.Phase == "init") {
        variablesState[e.Network]["isInit"] = true;
        Load();
    } else if (e.Phase == "loaded" || e.Phase == "failed" || e.Phase == "skipped") {
        if (e.Phase != "skipped" && !type.empty())
            setLoading(e.Network, e.Type, false);
        if (e.Phase == "failed")
            platform::Log::Write("failed " + e.Network);
        // A UnityAds video that fails or is skipped on screen sends no "closed"; ending the request
        // here keeps the caller (and the back key) from waiting for one.
        if (e.Phase != "loaded" && e.Network == "unityads" && showingNetwork == e.Network &&
            showingType == e.Type) {
            showingNetwork.clear();
            isShow = false;
            LoadByType(e.Type);
            if (auto callback = std::exchange(onClosed, {}))
                callback(e.Type);
        }
    } else if (e.Phase == "displayed") {
        if (auto callback = std::exchange(onDisplayed, {}))
            callback(e.Type);
    } else if (e.Phase == "closed") {
        if (showingType == e.Type)
            showingNetwork.clear();
        LoadByType(e.Type);
        if (auto callback = std::exchange(onClosed, {}))
            callback(e.Type);
    } else if (e.Phase == "reward") {
        if (auto callback = std::exchange(onRewarded, {}))
            callback(type, e.Data ? e.Data->Amount : 0);
    }
}

int AdsManager::getPriorityNetworkByType(TypesAds type)
{
    switch (type) {
    case TypesAds::banner:
        return priorityNetwork->banner;
    case TypesAds::interstitial:
        return priorityNetwork->interstitial;
    case TypesAds::rewardedVideo:
        return priorityNetwork->rewardedVideo;
    default:
        return 0;
    }
}

void AdsManager::Load()
{
    LoadByType(TypesAds::banner);
    LoadByType(TypesAds::interstitial);
    LoadByType(TypesAds::rewardedVideo);
}

void AdsManager::LoadByType(TypesAds type)
{
    const int p = getPriorityNetworkByType(type);
    if (p <= 0 || p > 16)
        return;
    const std::string& mode = adNetworks[p - 1];
    if (mode == "admob_only")
        LoadAdmob(type, {});
    else if (mode == "unityads_only")
        LoadUnityAds(type, {});
    else if (mode == "zelvaneAds_only")
        LoadZelvaneAds(type, {});
    else if (mode == "unityads")
        LoadPriorityUnityAds(type);
    else if (mode == "zelvaneAds")
        LoadPriorityZelvaneAds(type);
    else if (mode == "random")
        randomLoad(type);
    else if (mode == "sequence") {
        const std::string word = sequenceEntry(type, sequenceIndex(type));
        if (word == "unity")
            LoadPriorityUnityAds(type);
        else if (word == "zelvane")
            LoadPriorityZelvaneAds(type);
        else
            LoadPriorityAdmob(type);
    } else
        LoadPriorityAdmob(type);
}

void AdsManager::LoadAdmob(TypesAds type, std::function<void()> onFailed)
{
    if (getPriorityNetworkByType(type) > 0 && dataAdmob.adStatus == 1 && isInitialised("admob")) {
        if (isLoading("admob", type) || admob().checkLoaded(type))
            return;
        setLoading("admob", type, true);
        if (admob().Load(type, onFailedListener(onFailed)))
            return;
    }
    if (onFailed)
        onFailed();
}

void AdsManager::LoadZelvaneAds(TypesAds type, std::function<void()> onFailed)
{
    if (getPriorityNetworkByType(type) > 0 && dataZelvaneAds.adStatus == 1 && isInitialised("zelvaneAds")) {
        if (isLoading("zelvaneAds", type) || zelvaneAds().checkLoaded(type))
            return;
        setLoading("zelvaneAds", type, true);
        if (zelvaneAds().Load(type, onFailedListener(onFailed)))
            return;
    }
    if (onFailed)
        onFailed();
}

void AdsManager::LoadUnityAds(TypesAds type, std::function<void()> onFailed)
{
    unityAds().Load(type, onFailedListener(std::move(onFailed)));
}

void AdsManager::LoadPriorityAdmob(TypesAds type)
{
    LoadAdmob(type, [type] {
        LoadUnityAds(type, [type] { LoadZelvaneAds(type, [type] { LoadAdmob(type, {}); }); });
    });
}

void AdsManager::LoadPriorityUnityAds(TypesAds type)
{
    LoadUnityAds(type, [type] {
        LoadAdmob(type, [type] { LoadZelvaneAds(type, [type] { LoadUnityAds(type, {}); }); });
    });
}

void AdsManager::LoadPriorityZelvaneAds(TypesAds type)
{
    LoadZelvaneAds(type, [type] {
        LoadAdmob(type, [type] { LoadUnityAds(type, [type] { LoadZelvaneAds(type, {}); }); });
    });
}

bool AdsManager::CheckShow()
{
    int threshold = 0;
    if (!InfoApp.Get("start_ads").IsNone())
        threshold = InfoApp.Get("start_ads").AsInt();
    else if (!InfoApp.Get("start_show").IsNone())
        threshold = InfoApp.Get("start_show").AsInt();
    return dataFile.countStartAds >= 0 && countStartShow >= threshold;
}

bool AdsManager::Show(TypesAds type)
{
    const int p = getPriorityNetworkByType(type);
    if (p < 1 || p > 16)
        return false;
    countStartShow += 1;
    if (!CheckShow())
        return false;
    const std::string& mode = adNetworks[p - 1];
    if (mode == "admob_only")
        return ShowAdmob(type);
    if (mode == "unityads_only")
        return ShowUnityAds(type);
    if (mode == "zelvaneAds_only")
        return ShowZelvaneAds(type);
    if (mode == "unityads")
        return ShowPriorityUnityAds(type);
    if (mode == "zelvaneAds")
        return ShowPriorityZelvaneAds(type);
    if (mode == "random") {
        const JSONNode drawn = priorityShowRandom.Get(TypeName(type));
        if (drawn == "unityads")
            return ShowPriorityUnityAds(type);
        if (drawn == "zelvaneAds")
            return ShowPriorityZelvaneAds(type);
        return ShowPriorityAdmob(type);
    }
    if (mode == "sequence") {
        int& index = sequenceIndex(type);
        const int i = index;
        index = i + 1;
        if (static_cast<int>(split(sequenceList(type), ',').size()) < index)
            index = 1;
        const std::string word = sequenceEntry(type, i);
        if (word == "unity")
            return ShowPriorityUnityAds(type);
        if (word == "zelvane")
            return ShowPriorityZelvaneAds(type);
        return ShowPriorityAdmob(type);
    }
    return ShowPriorityAdmob(type);
}

namespace {

template <typename Adapter>
bool showOn(const char* network, const DataAds& data, Adapter& adapter, TypesAds type,
            void (*load)(TypesAds, std::function<void()>))
{
    if (data.adStatus != 1 || !AdsManager::checkEnabledByType(type, data.adType))
        return false;
    if (adapter.Show(type)) {
        showingNetwork = network;
        showingType = type;
        return true;
    }
    if (!isLoading(network, type))
        load(type, {});
    return false;
}

} // namespace

bool AdsManager::ShowAdmob(TypesAds type)
{
    return showOn("admob", dataAdmob, admob(), type, &LoadAdmob);
}

bool AdsManager::ShowUnityAds(TypesAds type)
{
    return showOn("unityads", dataUnityAds, unityAds(), type, &LoadUnityAds);
}

bool AdsManager::ShowZelvaneAds(TypesAds type)
{
    return showOn("zelvaneAds", dataZelvaneAds, zelvaneAds(), type, &LoadZelvaneAds);
}

bool AdsManager::ShowPriorityAdmob(TypesAds type)
{
    return ShowAdmob(type) || ShowUnityAds(type) || ShowZelvaneAds(type);
}

bool AdsManager::ShowPriorityUnityAds(TypesAds type)
{
    return ShowUnityAds(type) || ShowAdmob(type) || ShowZelvaneAds(type);
}

bool AdsManager::ShowPriorityZelvaneAds(TypesAds type)
{
    return ShowZelvaneAds(type) || ShowAdmob(type) || ShowUnityAds(type);
}

bool AdsManager::ShowInterstitial(std::function<void(int)> closed, std::function<void(int)> displayed,
                                  bool isAlway)
{
    const int dis = InfoApp.Get("dis_show_interstitial").AsInt();
    bool shown = false;
    if (countShowInterstitial == 0) {
        const JSONNode gapNode = InfoApp.Get("time_show_interstitial");
        const int gap = gapNode.IsNone() ? 10 : gapNode.AsInt();
        const float now = platform::Time::time;
        if (timeShowInterstitial == 0 || now - timeShowInterstitial >= gap || isAlway) {
            onClosed = [closed](TypesAds) {
                isShow = false;
                if (closed)
                    closed(countShowInterstitial);
            };
            onDisplayed = [displayed](TypesAds) {
                timeShowInterstitial = platform::Time::time;
                isShow = true;
                if (displayed)
                    displayed(countShowInterstitial);
            };
            shown = Show(TypesAds::interstitial);
        }
    }
    countShowInterstitial += 1;
    if (countShowInterstitial > dis)
        countShowInterstitial = 0;
    return shown;
}

bool AdsManager::ShowRewardedVideo(std::function<void(const std::string&, double)> reward,
                                   std::function<void(int)> closed, std::function<void(int)> displayed)
{
    countShowRewardedVideo += 1;
    onRewarded = [reward](const std::string& type, double amount) {
        isShow = false;
        if (reward)
            reward(type, amount);
    };
    onClosed = [closed](TypesAds) {
        isShow = false;
        if (closed)
            closed(countShowRewardedVideo);
    };
    onDisplayed = [displayed](TypesAds) {
        isShow = true;
        if (displayed)
            displayed(countShowRewardedVideo);
    };
    return Show(TypesAds::rewardedVideo);
}

void AdsManager::ShowBanner(PositionBanner pos)
{
    if (priorityNetwork->banner > 0)
        admob().ShowBanner(pos);
}

void AdsManager::HideBanner()
{
    admob().HideBanner();
}

bool AdsManager::CheckLoadedInterstitial()
{
    return checkLoaded(TypesAds::interstitial);
}

bool AdsManager::CheckLoadedRewardedVideo()
{
    return checkLoaded(TypesAds::rewardedVideo);
}

bool AdsManager::CheckEnabledReward()
{
    return checkEnabled(TypesAds::rewardedVideo);
}

bool AdsManager::checkLoaded(TypesAds type)
{
    const int p = getPriorityNetworkByType(type);
    if (p <= 0 || p > 16 || !CheckShow())
        return false;
    const std::string& mode = adNetworks[p - 1];
    if (mode == "admob_only")
        return admob().checkLoaded(type);
    if (mode == "unityads_only")
        return unityAds().checkLoaded(type);
    if (mode == "zelvaneAds_only")
        return zelvaneAds().checkLoaded(type);
    return admob().checkLoaded(type) || unityAds().checkLoaded(type) || zelvaneAds().checkLoaded(type);
}

bool AdsManager::checkEnabled(TypesAds type)
{
    const int p = getPriorityNetworkByType(type);
    if (p <= 0 || p > 16 || !CheckShow())
        return false;
    const std::string& mode = adNetworks[p - 1];
    if (mode == "admob_only")
        return checkEnabledByType(type, dataAdmob.adType);
    if (mode == "unityads_only")
        return checkEnabledByType(type, dataUnityAds.adType);
    if (mode == "zelvaneAds_only")
        return checkEnabledByType(type, dataZelvaneAds.adType);
    return checkEnabledByType(type, dataAdmob.adType) || checkEnabledByType(type, dataUnityAds.adType) ||
           checkEnabledByType(type, dataZelvaneAds.adType);
}

bool AdsManager::checkEnabledByType(TypesAds type, int code)
{
    const bool banner = type == TypesAds::banner;
    const bool interstitial = type == TypesAds::interstitial;
    const bool rewarded = type == TypesAds::rewardedVideo;
    switch (code) {
    case 1:
        return banner;
    case 2:
        return interstitial;
    case 3:
        return rewarded;
    case 4:
        return banner || interstitial;
    case 5:
        return banner || rewarded;
    case 6:
        return interstitial || rewarded;
    case 7:
        return banner || interstitial || rewarded;
    default:
        return false;
    }
}

} // namespace Plugins::Ads
