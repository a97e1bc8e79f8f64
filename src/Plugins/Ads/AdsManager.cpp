// AdsManager: the rules request and merge, network start, the load and show chains by mode, and the
// events every network reports back.
#include "Plugins/Ads/AdsManager.h"

#include "Library/WebService.h"
#include "Library/libFile.h"
#include "Plugins/Ads/Admob.h"
#include "Plugins/Ads/AdsLimits.h"
#include "Plugins/Ads/CoroutineAdsHandler.h"
#include "Plugins/Ads/Md5.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/file/WholeFile.h"
#include "platform/json/Settings.h"
#include "platform/net/Http.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace Plugins::Ads {

using platform::JSONNode;

namespace {

// The weighted draw's picks, in the order of the server's bounds (its fourth bound closes "vungle"
// and its fifth "ironsource"), and the bounds used when the rules give none.
const std::array<std::string, 7> kDrawOrder = {"admob",      "chartboost",        "unityads",  "vungle",
                                               "ironsource", "fbAudienceNetwork", "zelvaneAds"};
// Inclusive upper bounds, one for each name in kDrawOrder. With these, 0 to 2 picks admob, 3 to 5
// chartboost and 18 to 20 zelvaneAds.
const std::array<int, kDrawOrder.size()> kDefaultBounds = {2, 5, 8, 11, 14, 17, 20};

// The network whose show is in flight, so a UnityAds video that fails or is skipped on screen can
// end the request as a close would.
std::string showingNetwork;
// Written together with showingNetwork in ShowOn. An empty showingNetwork means no show is in
// flight, whatever type is still held here.
TypesAds showingType = TypesAds::none;

// One generator serves every draw. It is seeded from the device on first use, and SetRandomSeed
// can reseed it to make the draws repeatable.
std::mt19937& generator()
{
    static std::mt19937 g{std::random_device{}()};
    return g;
}

std::string trim(const std::string& s)
{
    // Blank text returns here, since there would be no last character to measure to. For " ab " a
    // is 1 and b is 2, giving a length of 2.
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Empty pieces are kept and there is always at least one: "a,,b" gives three and "" gives one.
// Show relies on this when it wraps the sequence index.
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
    // The whole trimmed text has to be a number that fits an int: " 12 " gives 12, while "12x",
    // "+5", an empty text or an overflow gives nothing.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return value;
}

JSONNode loadState(const std::string& network)
{
    return AdsManager::variablesState.Get(network).Get("isLoad");
}

// The flag is raised by LoadOn just before it asks a network for an ad, and lowered when that
// network reports "loaded" or "failed".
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
    // This is the manager's record, set by the "init" event, and not the adapter's own flag.
    return AdsManager::variablesState.Get(network).Get("isInit").AsBool();
}

OptString textOf(const JSONNode& node)
{
    // An absent key becomes nullopt and not an empty string, so the merge can tell "not given"
    // from "given as empty".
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
        // The last step of a chain passes an empty function, hence the second test.
        if (phase == "failed" && onFailed)
            onFailed();
    };
}

std::string sequenceList(TypesAds type)
{
    // Every type other than rewarded video, banners included, reads the interstitial list.
    return AdsManager::InfoApp
        .Get(type == TypesAds::rewardedVideo ? "sequence_rewardedVideo" : "sequence_interstitial")
        .Value();
}

std::string sequenceEntry(TypesAds type, int index)
{
    const std::vector<std::string> list = split(sequenceList(type), ',');
    // The index counts from 1, so in "a, b" index 2 gives "b". Anything outside the list gives an
    // empty word, which is then looked up like any other.
    if (index < 1 || index > static_cast<int>(list.size()))
        return "";
    return trim(list[index - 1]);
}

// Returned by reference so that Show can advance the stored index. Banners share the interstitial
// one.
int& sequenceIndex(TypesAds type)
{
    return type == TypesAds::rewardedVideo ? AdsManager::indexSequenceShowReward
                                           : AdsManager::indexSequenceShowInterstitial;
}

struct Adapter {
    // Points into AdNetworkTable, so the table has to stay in place as long as the adapters do.
    const AdNetworkEntry* entry;
    std::unique_ptr<AdNetwork> network;
};

// One adapter of each network of the table, for the whole process.
std::vector<Adapter>& adapters()
{
    static std::vector<Adapter> all = [] {
        std::vector<Adapter> made;
        for (const AdNetworkEntry& entry : AdNetworkTable())
            made.push_back({&entry, entry.factory()});
        return made;
    }();
    return all;
}

bool inTable(const std::string& name)
{
    return AdsManager::network(name) != nullptr;
}

// The network that goes first where a mode or a pick names none of the table's.
std::string firstNetwork()
{
    // Needs a table with at least one entry.
    return AdNetworkTable().front().name;
}

// Guards against names the rules or the draw can produce but the table lacks; callers get a
// network that has an adapter.
std::string tableNetworkOr(const std::string& name)
{
    return inTable(name) ? name : firstNetwork();
}

std::string networkOfSequenceWord(const std::string& word)
{
    // The first entry with this word wins, and an unknown word falls back to the table's first
    // network.
    for (const AdNetworkEntry& entry : AdNetworkTable())
        if (word == entry.sequenceWord)
            return entry.name;
    return firstNetwork();
}

// What the type's mode number asks for: a chain from a network, one network alone, the weighted
// draw or the server's sequence; none when the type is off.
struct Mode {
    enum Kind { chain, alone, random, sequence } kind = chain;
    // Filled for chain and alone, where it always names a network of the table; empty for random
    // and sequence.
    std::string network;
};

std::optional<Mode> modeOf(TypesAds type)
{
    const int p = AdsManager::getPriorityNetworkByType(type);
    // The mode number is a position in adNetworks counted from 1, so 1 reads element 0. Zero, a
    // negative number or one past the end turns the type off.
    if (p < 1 || p > static_cast<int>(AdsManager::adNetworks.size()))
        return std::nullopt;
    const std::string& name = AdsManager::adNetworks[p - 1];
    if (name == "random")
        return Mode{Mode::random, ""};
    if (name == "sequence")
        return Mode{Mode::sequence, ""};
    const std::string only = "_only";
    // "admob_only" has 10 characters and the suffix 5, which leaves "admob". If the rest is not in
    // the table, the name falls through to a chain from the first network.
    if (name.ends_with(only) && inTable(name.substr(0, name.size() - only.size())))
        return Mode{Mode::alone, name.substr(0, name.size() - only.size())};
    return Mode{Mode::chain, tableNetworkOr(name)};
}

// The table's networks with `first` moved to the front.
std::vector<std::string> chainFrom(const std::string& first)
{
    // For a table of A, B, C and first B the order is B, A, C. The first name is not checked here,
    // so callers pass one from the table.
    std::vector<std::string> order{first};
    for (const AdNetworkEntry& entry : AdNetworkTable())
        if (entry.name != first)
            order.push_back(entry.name);
    return order;
}

void loadChain(std::shared_ptr<const std::vector<std::string>> order, size_t step, TypesAds type)
{
    std::function<void()> next;
    // The order is shared, so it stays alive in callbacks that run long after this call returns.
    // At the last step next stays empty, which ends the chain.
    if (step + 1 < order->size())
        next = [order, step, type] { loadChain(order, step + 1, type); };
    AdsManager::LoadOn((*order)[step], type, std::move(next));
}

void randomLoad(TypesAds type)
{
    // Both ends are included: with 7 names the draw runs from 0 to 19.
    const int b = AdsManager::RandomInt(0, 3 * static_cast<int>(AdsManager::adNetworksName.size()) - 2);
    std::array<int, kDrawOrder.size()> t = kDefaultBounds;
    const JSONNode bounds = AdsManager::InfoApp.Get(type == TypesAds::rewardedVideo ? "random_rewardedVideo"
                                                                                    : "random_interstitial");
    if (!bounds.IsNone()) {
        const std::vector<std::string> entries = split(bounds.Value(), ',');
        // The server's bounds count only as a full set. Too few entries, or one that is not a
        // number, ends the draw with no load and the earlier pick kept; entries past the seventh
        // are ignored.
        if (entries.size() < t.size())
            return;
        for (size_t i = 0; i < t.size(); ++i) {
            std::optional<int> v = strictInt(entries[i]);
            if (!v)
                return;
            t[i] = *v;
        }
    }
    std::string pick = "admob";
    int lower = std::numeric_limits<int>::min();
    for (size_t i = 0; i < t.size(); ++i) {
        // Each network owns the numbers above the previous bound up to its own. With the default
        // bounds a draw of 4 passes admob (up to 2) and lands on chartboost (3 to 5). A bound
        // equal to the one before gives that network no share, and a draw above the last bound
        // keeps "admob".
        if (b > lower && b <= t[i]) {
            pick = kDrawOrder[i];
            break;
        }
        lower = t[i];
    }
    // Remembered so that the next Show starts with the network this load started with.
    AdsManager::priorityShowRandom[TypeName(type)] = pick;
    AdsManager::LoadPriority(tableNetworkOr(pick), type);
}

// The parameters are taken by value because the coroutine goes on after the caller has returned,
// when references could dangle.
platform::Routine requestRules(std::string url, std::string key, std::function<void(AdsManager::Result)> done)
{
    auto request = std::make_shared<platform::HttpRequest>(platform::HttpRequest::Get(url));
    // A hung or endless ads server never keeps the request open nor fills the memory.
    const AdsLimits& limits = AdsLimits::Current();
    request->SetHeader("x-api-key", key)
        .SetTimeout(limits.replyTimeoutSeconds)
        .SetStallTimeout(limits.stallSeconds)
        .SetMaxBytes(limits.maxReplyBytes);
    request->Send();
    // Gives control back once a frame until the request ends, so the game keeps running meanwhile.
    while (!request->isDone())
        co_await platform::NextFrame{};
    AdsManager::Result result;
    result.status = request->status();
    // Sets either the reply or an error text, never both. GetData tells success from failure by
    // whether the reply is set.
    if (request->isSuccess() && request->error().empty())
        result.reponse = request->text();
    else
        result.error = request->error().empty() ? std::string("request failed") : request->error();
    done(std::move(result));
}

} // namespace

// Gives nullptr for a name outside the table, which inTable uses as its test. The adapter stays
// owned by adapters(), so callers must not delete it.
AdNetwork* AdsManager::network(const std::string& name)
{
    for (Adapter& a : adapters())
        if (name == a.entry->name)
            return a.network.get();
    return nullptr;
}

Admob& AdsManager::admob()
{
    return adapter<Admob>("admob");
}

void AdsManager::SetRandomSeed(uint32_t seed)
{
    generator().seed(seed);
}

int AdsManager::RandomInt(int lowInclusive, int highInclusive)
{
    // An empty or reversed range returns the low end without a draw. The distribution needs low
    // not above high, and the generator's sequence is not advanced.
    if (highInclusive <= lowInclusive)
        return lowInclusive;
    return std::uniform_int_distribution<int>(lowInclusive, highInclusive)(generator());
}

std::string AdsManager::StartCounterPath()
{
    // Before Initialize sets filenameSave, the fallback hashes the same word, so the path is the
    // same either way.
    return platform::Device::DataPath() + "/" + filenameSave.value_or(Md5::Hash("ads"));
}

void AdsManager::LoadFile()
{
    // The counter is four bytes; a pipe, a device or anything longer is not the game's counter.
    std::string bytes;
    int32_t count = 0;
    // A failed or short read leaves dataFile as it was. The bytes are copied in the machine's own
    // order, matching what SaveFile writes.
    if (platform::ReadWholeFile(StartCounterPath(), 64, bytes).ok() && bytes.size() >= sizeof count) {
        std::memcpy(&count, bytes.data(), sizeof count);
        dataFile.countStartAds = count;
    }
}

void AdsManager::SaveFile()
{
    // The copy fixes the width at four bytes, whatever type the field has, because LoadFile
    // expects that size.
    const int32_t count = dataFile.countStartAds;
    platform::WriteWholeFile(StartCounterPath(),
                             std::string_view(reinterpret_cast<const char*>(&count), sizeof count));
}

void AdsManager::Initialize(const Configs& configs)
{
    // The settings only fill values that are still blank. A server address in configs replaces
    // either one further down.
    if (UrlServer.empty())
        UrlServer = platform::Settings::GetString("AdsUrlServer");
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
    // Counted and saved at once, so this start is on record even if the rest of the start-up does
    // not finish.
    dataFile.countStartAds += 1;
    SaveFile();

    // Covers the known names plus those found only in the table, so every adapter has a state
    // record before its first event arrives.
    std::vector<std::string> names(adNetworksName.begin(), adNetworksName.end());
    for (const AdNetworkEntry& entry : AdNetworkTable())
        if (std::find(names.begin(), names.end(), entry.name) == names.end())
            names.push_back(entry.name);
    for (const std::string& name : names) {
        JSONNode state = JSONNode::NewObject();
        // LoadOn refuses a network whose flag is false, except one that prepares its own ads, so
        // ordinary loads wait for the "init" event.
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
    // getPriorityNetworkByType and ApplyRules read through priorityNetwork without a test, so it
    // must hold a value by the time they run.
    if (configs.priorityNetwork)
        priorityNetwork = configs.priorityNetwork;
    // Merged before the rules are requested, so the server's values are laid over the game's own.
    SetDataAds(configs);

    // With an app id the networks start only once the rules request has ended, in GetData's
    // callback. Without one there are no rules to ask for and they start now.
    if (configs.AppId) {
        AppId = *configs.AppId;
        GetData();
    } else {
        InitNetworks();
    }
}

void AdsManager::SetDataAds(const Configs& configs)
{
    for (const AdNetworkEntry& entry : AdNetworkTable()) {
        auto from = configs.networks.find(entry.name);
        // A network missing from configs keeps the data it has, and a configured name that is not
        // in the table is ignored.
        if (from == configs.networks.end())
            continue;
        DataAds& into = dataAds[entry.name];
        into.AppId.set(from->second.AppId);
        if (network(entry.name)->takesUnitIds()) {
            into.UnitId.android.set(from->second.UnitId.android);
            into.UnitId.ios.set(from->second.UnitId.ios);
        }
        // These two are always overwritten here, unlike in the JSON overload, which changes only
        // what the reply contains.
        into.adType = from->second.adType;
        into.adStatus = from->second.adStatus;
    }
}

void AdsManager::SetDataAds(const JSONNode& data)
{
    // A partial merge: a network, id group or number the reply leaves out keeps its present value,
    // and an id group that is not an object is skipped.
    for (const AdNetworkEntry& entry : AdNetworkTable()) {
        const JSONNode net = data.Get(entry.name);
        if (net.IsNone())
            continue;
        DataAds& into = dataAds[entry.name];
        const JSONNode appId = net.Get("AppId");
        if (appId.IsObject())
            into.AppId.set({textOf(appId.Get("android")), textOf(appId.Get("ios"))});
        const JSONNode unitId = net.Get("UnitId");
        if (network(entry.name)->takesUnitIds() && unitId.IsObject()) {
            if (unitId.Get("android").IsObject())
                into.UnitId.android.set(unitTypeOf(unitId.Get("android")));
            if (unitId.Get("ios").IsObject())
                into.UnitId.ios.set(unitTypeOf(unitId.Get("ios")));
        }
        if (!net.Get("adType").IsNone())
            into.adType = net.Get("adType").AsInt();
        if (!net.Get("adStatus").IsNone())
            into.adStatus = net.Get("adStatus").AsInt();
    }
}

void AdsManager::GetData(std::function<void(bool)> onComplete)
{
    // Once the server has answered, the rules stay in force for this run and later calls do not
    // ask again.
    if (isGetDataSuccess) {
        if (onComplete)
            onComplete(true);
        return;
    }
    if (isRequestData)
        return;
    // Raised before the coroutine starts and lowered when the answer comes, so only one request is
    // out at a time.
    isRequestData = true;
    using platform::Http;
    // Each value is encoded on its own, so a device name holding a space or an & cannot split the
    // query.
    const std::string url =
        UrlServer + "/getdata?appid=" + Http::FormEncode(AppId) + "&platform=" + Http::FormEncode(Platform) +
        "&deviceid=" + Http::FormEncode(Device_ID) + "&devicename=" + Http::FormEncode(Device_Name) +
        "&resolution=" + Http::FormEncode(Resolution);
    // onComplete is captured by value, since the answer arrives frames after GetData has returned.
    CoroutineAdsHandler::StartStaticCoroutine(requestRules(url, x_api_key, [onComplete](Result result) {
        isRequestData = false;
        if (result.reponse) {
            const JSONNode reply = JSONNode::Parse(*result.reponse);
            ApplyRules(reply);
            // Only an object is written to the cache, so a malformed reply does not overwrite the
            // last usable rules.
            if (reply.IsObject())
                Library::libFile::SaveFileJson(RulesCacheFile(), reply);
            isGetDataSuccess = true;
        } else {
            // With no reply, the rules saved by an earlier run are used if there are any.
            // isGetDataSuccess stays false, so a later call asks the server again.
            const JSONNode cached = Library::libFile::LoadFileJson(RulesCacheFile());
            if (cached.IsObject())
                ApplyRules(cached);
        }
        // A status of 0 in the rules keeps every network from starting; a missing status counts as
        // on.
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
        // The app section replaces the old one whole, so keys the new reply omits are gone. The
        // three priorities are different: each keeps its value unless the reply names it.
        InfoApp = reply.Get("app");
        if (!InfoApp.Get("priority_banner").IsNone())
            priorityNetwork->banner = InfoApp.Get("priority_banner").AsInt();
        if (!InfoApp.Get("priority_interstitial").IsNone())
            priorityNetwork->interstitial = InfoApp.Get("priority_interstitial").AsInt();
        if (!InfoApp.Get("priority_rewardedVideo").IsNone())
            priorityNetwork->rewardedVideo = InfoApp.Get("priority_rewardedVideo").AsInt();
    }
    // A location from the game's configuration wins over the server's. It has to be settled before
    // InitNetworks, which copies it into each network's data.
    if (!CountryLocation && !reply.Get("countryCode").IsNone())
        CountryLocation = reply.Get("countryCode").Value();
}

void AdsManager::InitNetworks()
{
    auto listener = [](const EventAds& e) { initListener(e); };
    for (Adapter& a : adapters()) {
        DataAds& data = dataAds[a.entry->name];
        // Only status 1 starts a network. The others never send "init", and ShowOn refuses them by
        // the same test.
        if (data.adStatus != 1)
            continue;
        // Cleared before Initialize, because the "init" event that sets it may come at any time
        // from then on.
        variablesState[a.entry->name]["isInit"] = false;
        // Only the house network reads where the player is; the others carry it unread.
        data.CountryCodeDevice = CountryCode.value_or("US");
        data.LanguageDevice = Library::WebService::GetLanguageCode();
        data.CountryLocation = CountryLocation;
        a.network->Initialize(data, listener);
    }
}

// Every event of every network ends up here. The observer sees it first, then the state flags are
// updated, then the next load is started, and the caller's callback comes last.
void AdsManager::initListener(const EventAds& e)
{
    if (eventObserver)
        eventObserver(e);
    const std::string type = TypeName(e.Type);
    if (e.Phase == "init") {
        variablesState[e.Network]["isInit"] = true;
        // Runs once for each network that comes up. LoadOn's tests for an ad loading or already
        // loaded keep the repeated calls from requesting the same ad twice.
        Load();
    } else if (e.Phase == "loaded" || e.Phase == "failed" || e.Phase == "skipped") {
        // "skipped" tells of a video on screen and not of a load, so it leaves the loading flag
        // alone.
        if (e.Phase != "skipped" && !type.empty())
            setLoading(e.Network, e.Type, false);
        if (e.Phase == "failed")
            platform::Log::Write("failed " + e.Network);
        // A video that fails or is skipped on screen may send no "closed"; ending the request here
        // keeps the caller (and the back key) from waiting for one.
        AdNetwork* from = network(e.Network);
        // Both network and type must match the show in flight; otherwise a background load failing
        // elsewhere would end a show that is still running.
        if (e.Phase != "loaded" && from && from->endsShowsWithoutClose() && showingNetwork == e.Network &&
            showingType == e.Type) {
            // Cleared before the reload below, so a "failed" raised during that reload is not
            // taken for the end of the show a second time.
            showingNetwork.clear();
            isShow = false;
            LoadByType(e.Type);
            // The slot is emptied before the callback runs. It therefore fires at most once, and
            // the callback may start a new show that fills the slot again.
            if (auto callback = std::exchange(onClosed, {}))
                callback(e.Type);
        }
    } else if (e.Phase == "displayed") {
        if (auto callback = std::exchange(onDisplayed, {}))
            callback(e.Type);
    } else if (e.Phase == "closed") {
        if (showingType == e.Type)
            showingNetwork.clear();
        // The replacement ad is requested before the caller is told, so loading is already under
        // way when the game resumes.
        LoadByType(e.Type);
        if (auto callback = std::exchange(onClosed, {}))
            callback(e.Type);
    } else if (e.Phase == "reward") {
        // The caller gets the ad type's name, not the reward's own type, and an amount of 0 when
        // the event carries no data.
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
        // Zero is what modeOf and LoadOn treat as off.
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
    const std::optional<Mode> mode = modeOf(type);
    if (!mode)
        return;
    switch (mode->kind) {
    case Mode::alone:
        // The empty callback means no other network is tried if this one fails.
        LoadOn(mode->network, type, {});
        break;
    case Mode::chain:
        LoadPriority(mode->network, type);
        break;
    case Mode::random:
        randomLoad(type);
        break;
    case Mode::sequence:
        // Show moves the index on, so the reload after a close already starts from the network
        // whose turn is next.
        LoadPriority(networkOfSequenceWord(sequenceEntry(type, sequenceIndex(type))), type);
        break;
    }
}

void AdsManager::LoadOn(const std::string& name, TypesAds type, std::function<void()> onFailed)
{
    AdNetwork* adapter = network(name);
    // Such a network skips the status, init and loading tests below, and the value its Load
    // returns is not used.
    if (adapter && adapter->preparesItsOwnAds()) {
        // Only a "failed" it reports moves the chain on.
        adapter->Load(type, onFailedListener(std::move(onFailed)));
        return;
    }
    if (adapter && getPriorityNetworkByType(type) > 0 && dataAds[name].adStatus == 1 && isInitialised(name)) {
        // An ad ready or on its way ends the chain here. onFailed is not called, so no further
        // network is asked.
        if (isLoading(name, type) || adapter->checkLoaded(type))
            return;
        // Raised before the call, since the result that lowers it may arrive while Load is still
        // running.
        setLoading(name, type, true);
        // onFailed is copied here and not moved, because the line below still needs it when Load
        // returns false.
        if (adapter->Load(type, onFailedListener(onFailed)))
            return;
    }
    if (onFailed)
        onFailed();
}

void AdsManager::LoadPriority(const std::string& first, TypesAds type)
{
    std::vector<std::string> order = chainFrom(first);
    // The first network closes the chain as well: for A, B, C starting at B the order is B, A, C,
    // B. Its second turn starts a load only if its loading flag is clear by then.
    order.push_back(first);
    loadChain(std::make_shared<const std::vector<std::string>>(std::move(order)), 0, type);
}

bool AdsManager::CheckShow()
{
    int threshold = 0;
    // start_ads takes precedence over start_show, and with neither the threshold is 0.
    if (!InfoApp.Get("start_ads").IsNone())
        threshold = InfoApp.Get("start_ads").AsInt();
    else if (!InfoApp.Get("start_show").IsNone())
        threshold = InfoApp.Get("start_show").AsInt();
    return dataFile.countStartAds >= 0 && countStartShow >= threshold;
}

bool AdsManager::Show(TypesAds type)
{
    const std::optional<Mode> mode = modeOf(type);
    if (!mode)
        return false;
    // Counts calls, not ads shown, and must come before CheckShow. With a threshold of 3 and a
    // count starting at 0, the first two calls are refused and the third passes.
    countStartShow += 1;
    if (!CheckShow())
        return false;
    switch (mode->kind) {
    case Mode::alone:
        return ShowOn(mode->network, type);
    case Mode::chain:
        return ShowPriority(mode->network, type);
    case Mode::random:
        return ShowPriority(tableNetworkOr(priorityShowRandom.Get(TypeName(type)).Value()), type);
    case Mode::sequence: {
        int& index = sequenceIndex(type);
        const int i = index;
        index = i + 1;
        // The index moves on whether or not an ad appears. With three entries and i at 3, index
        // becomes 4 and wraps to 1, while this show still uses entry 3.
        if (static_cast<int>(split(sequenceList(type), ',').size()) < index)
            index = 1;
        return ShowPriority(networkOfSequenceWord(sequenceEntry(type, i)), type);
    }
    }
    return false;
}

bool AdsManager::ShowOn(const std::string& name, TypesAds type)
{
    AdNetwork* adapter = network(name);
    const DataAds& data = dataAds[name];
    // The network must be switched on and its adType must allow this type before the adapter is
    // asked at all.
    if (!adapter || data.adStatus != 1 || !checkEnabledByType(type, data.adType))
        return false;
    if (adapter->Show(type)) {
        // Noted only after the adapter has accepted; initListener compares these two with later
        // events to recognise the end of this show.
        showingNetwork = name;
        showingType = type;
        return true;
    }
    // Nothing was ready, so an ad is requested from this network alone for a later show. The
    // caller still gets false and may try another network now.
    if (!isLoading(name, type))
        LoadOn(name, type, {});
    return false;
}

bool AdsManager::ShowPriority(const std::string& first, TypesAds type)
{
    // The first network to accept wins. Those asked before it may have started loads of their own
    // through ShowOn.
    for (const std::string& name : chainFrom(first))
        if (ShowOn(name, type))
            return true;
    return false;
}

bool AdsManager::ShowInterstitial(std::function<void(int)> closed, std::function<void(int)> displayed,
                                  bool isAlway)
{
    const int dis = InfoApp.Get("dis_show_interstitial").AsInt();
    bool shown = false;
    // dis_show_interstitial is the number of calls skipped between tries. With 2, calls 1, 4 and 7
    // try to show, because the count goes 0, 1, 2 and returns to 0 once it passes 2.
    if (countShowInterstitial == 0) {
        const JSONNode gapNode = InfoApp.Get("time_show_interstitial");
        const int gap = gapNode.IsNone() ? 10 : gapNode.AsInt();
        const float now = platform::Time::time;
        // A time of 0 means no interstitial has been displayed yet. isAlway overrides the time gap
        // but not the skipped calls.
        if (timeShowInterstitial == 0 || now - timeShowInterstitial >= gap || isAlway) {
            // Installed before Show, since events may arrive during that call. Rewarded videos use
            // the same onClosed and onDisplayed slots, so a new request replaces the callbacks of
            // the one before.
            onClosed = [closed](TypesAds) {
                isShow = false;
                if (closed)
                    closed(countShowInterstitial);
            };
            onDisplayed = [displayed](TypesAds) {
                // The gap is measured from the moment the ad appears, so a request that shows
                // nothing does not restart it.
                timeShowInterstitial = platform::Time::time;
                isShow = true;
                if (displayed)
                    displayed(countShowInterstitial);
            };
            shown = Show(TypesAds::interstitial);
        }
    }
    // Advances on every call, even one that the time gap or the networks refused.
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
        // isShow is lowered as soon as the reward arrives, without waiting for "closed", which
        // lowers it again.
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
    // For banners shown this way the priority number is just an on/off switch: Admob is used
    // whichever network the number stands for.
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
    const std::optional<Mode> mode = modeOf(type);
    if (!mode || !CheckShow())
        return false;
    // The pointer needs no test, as modeOf gives this kind only to a network of the table.
    if (mode->kind == Mode::alone)
        return network(mode->network)->checkLoaded(type);
    // In the other modes one ready network is enough, because ShowPriority goes through all of
    // them.
    for (Adapter& a : adapters())
        if (a.network->checkLoaded(type))
            return true;
    return false;
}

// Tells whether the settings permit this type, not whether an ad is ready; checkLoaded answers
// that.
bool AdsManager::checkEnabled(TypesAds type)
{
    const std::optional<Mode> mode = modeOf(type);
    if (!mode || !CheckShow())
        return false;
    if (mode->kind == Mode::alone)
        return checkEnabledByType(type, dataAds[mode->network].adType);
    for (const AdNetworkEntry& entry : AdNetworkTable())
        if (checkEnabledByType(type, dataAds[entry.name].adType))
            return true;
    return false;
}

bool AdsManager::checkEnabledByType(TypesAds type, int code)
{
    const bool banner = type == TypesAds::banner;
    const bool interstitial = type == TypesAds::interstitial;
    const bool rewarded = type == TypesAds::rewardedVideo;
    // Codes 1 to 3 allow a single type, 4 to 6 a pair and 7 all three. Code 6 allows interstitials
    // and rewarded videos but no banners; 0 or an unknown code allows nothing.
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
