// ZelvaneAds: the inventory fetch and its cache file, the choice of the next ad, the preparation
// batches that download media, and the full-screen view with its countdown and install link.
#include "Plugins/Ads/ZelvaneAds.h"

#include "Library/CoroutineHandler.h"
#include "Library/Download.h"
#include "Library/DownloadFile.h"
#include "Library/LibrarySettings.h"
#include "Library/Timer.h"
#include "Library/libFile.h"
#include "Plugins/Ads/AdsLimits.h"
#include "Plugins/Ads/AdsManager.h"
#include "Plugins/Ads/Md5.h"
#include "Plugins/Ads/ZelvaneAdsView.h"
#include "platform/core/GameObject.h"
#include "platform/device/Device.h"
#include "platform/json/Settings.h"
#include "platform/net/Http.h"
#include "platform/sdk/PackageManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoPlayer.h"

#include <filesystem>

namespace Plugins::Ads {

using platform::GameObject;
using platform::JSONNode;
namespace fs = std::filesystem;

namespace {

const char* const kNetwork = "zelvaneAds";

bool fileExists(const std::string& path)
{
    // The error_code overload makes a missing or unreadable path answer false instead of throwing.
    // A directory is not a regular file, so it fails too.
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

// Media links come from the house-ad server; only web addresses are fetched.
bool isWebAddress(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Escapes spaces only, so escapes already in the link are not encoded twice: "my clip.mp4" becomes
// "my%20clip.mp4".
std::string replaceSpaces(std::string url)
{
    std::string out;
    for (char c : url)
        out += c == ' ' ? std::string("%20") : std::string(1, c);
    return out;
}

// Gives null for a missing root, path or component, so callers test the result and simply skip a
// part the view lacks.
template <typename T> T* partOf(GameObject* root, const char* path)
{
    if (!root)
        return nullptr;
    platform::Transform* t = root->transform().Find(path);
    return t ? t->gameObject().GetComponent<T>() : nullptr;
}

GameObject* objectOf(GameObject* root, const char* path)
{
    if (!root)
        return nullptr;
    platform::Transform* t = root->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

} // namespace

// A pair with a missing name or value is left out entirely, while an empty text is still sent as
// "name=".
void ZelvaneAds::QueryString::Add(const OptString& variable, const OptString& value)
{
    if (!variable || !value)
        return;
    // Values are encoded here, according to the method, so Get must not encode them again. Names
    // go in as they are.
    query_string.emplace_back(*variable, method == Method::GET ? encodeUrl(*value) : encodePost(*value));
}

// Joins the pairs in the order they were added: a=1 followed by b=2 gives "a=1&b=2".
std::string ZelvaneAds::QueryString::Get() const
{
    std::string out;
    for (const auto& [name, value] : query_string) {
        if (!out.empty())
            out += "&";
        out += name + "=" + value;
    }
    return out;
}

std::string ZelvaneAds::encodeUrl(const std::string& value)
{
    return platform::Http::FormEncode(value);
}

std::string ZelvaneAds::decodeUrl(const std::string& value)
{
    return platform::Http::FormDecode(value);
}

std::string ZelvaneAds::encodePost(const std::string& value)
{
    return value;
}

// Derives the local file name from the last path segment. Only a dot followed by three characters
// counts as an extension: "clip.mp4" keeps its name, while "pic.jpeg" with the default ".png"
// becomes "pic.jpeg.png". Downloads and later lookups both use this rule, so changing it orphans
// files already stored.
std::pair<std::string, std::string> ZelvaneAds::getFilenameByUrl(const std::string& url,
                                                                 const std::string& ext_default)
{
    if (url.empty())
        return {"", ext_default};
    const size_t slash = url.rfind('/');
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    if (name.size() >= 4 && name[name.size() - 4] == '.')
        return {name, name.substr(name.size() - 4)};
    return {name + ext_default, ext_default};
}

// Tests for a launch intent, so an installed package that cannot be launched counts as absent.
bool ZelvaneAds::checkAppInstall(const std::string& bundleID)
{
    return platform::sdk::PackageManager::HasLaunchIntentForPackage(bundleID);
}

void ZelvaneAds::SaveFile(const std::string& filename, const JSONNode& data)
{
    Library::libFile::SaveFileJson(filename, data);
}

JSONNode ZelvaneAds::LoadFile(const std::string& filename)
{
    return Library::libFile::LoadFileJson(filename);
}

std::shared_ptr<platform::Sprite> ZelvaneAds::LoadSprite(const std::string& path)
{
    return Library::Download::LoadSprite(path);
}

// Events from here carry no DataReward, not even "reward". Before Initialize has stored a listener
// they are dropped.
void ZelvaneAds::send(TypesAds type, const std::string& phase, bool isError)
{
    if (_listener)
        _listener(EventAds{kNetwork, phase, type, std::nullopt, isError});
}

// The inventory groups its ads by type under "data", and the keys must equal the TypeName texts.
JSONNode ZelvaneAds::adList(TypesAds type) const
{
    return InfoAds.Get("data").Get(TypeName(type));
}

std::string ZelvaneAds::videoPath(const JSONNode& ad) const
{
    // Named by a digest of the address, so no served name can pick the file a video lands in.
    const std::string url = ad.Get("Video").Value();
    return baseDirVideo + "/" + folderName + "/" + Md5::Hash(url) + getFilenameByUrl(url, ".mp4").second;
}

std::string ZelvaneAds::picturePath(const std::string& url)
{
    return Library::Download::pathDownloadImage() + "/" + Library::Download::pictureFileName(url);
}

// Tells whether an ad counts as ready with no video file on disk. A static picture is enough for
// an interstitial but not for a rewarded ad, which needs its video unless it is remote.
bool ZelvaneAds::isReadyWithoutVideo(const JSONNode& ad, TypesAds type) const
{
    return ad.Get("isRemote").AsBool() || (ad.Get("isStatic").AsBool() && type != TypesAds::rewardedVideo);
}

// Adds the device and app fields to the caller's own q, after whatever it already holds, and
// returns the whole query. Resolution is width by height, for example "1080x1920".
std::string ZelvaneAds::commonQuery(QueryString& q) const
{
    q.Add("platform", "android");
    q.Add("deviceid", platform::Device::DeviceUniqueIdentifier());
    q.Add("devicename", platform::Device::DeviceName());
    q.Add("resolution", std::to_string(platform::Device::ScreenWidth()) + "x" +
                            std::to_string(platform::Device::ScreenHeight()));
    q.Add("CountryCodeDevice", CountryCodeDevice);
    q.Add("CountryLocation", CountryLocation);
    q.Add("LanguageDevice", LanguageDevice);
    q.Add("bundleID", platform::Settings::GetString("PackageName", "com.tambrel.game"));
    q.Add("VersionCode", VersionCode);
    return q.Get();
}

void ZelvaneAds::Initialize(const DataAds& data, EventListener listener)
{
    if (urlServer.empty())
        urlServer = platform::Settings::GetString("ZelvaneAdsUrlServer");
    if (x_api_key.empty())
        x_api_key = platform::Settings::GetString("X_API_KEY");
    baseDirVideo = platform::Device::CachePath();

    filenameSave = Md5::Hash("zelvane_ads");
    dataFile = JSONNode::NewObject();
    dataFile.Add("InfoAds", InfoAds);
    dataFile.Add("countShow", JSONNode::NewObject());
    JSONNode cached = LoadFile(*filenameSave);
    if (cached.IsObject())
        dataFile = cached;
    if (dataFile.Get("InfoAds").IsObject())
        InfoAds = dataFile.Get("InfoAds");

    std::error_code ignored;
    fs::create_directories(baseDirVideo + "/" + folderName, ignored);

    for (const std::string& name : typeAds) {
        JSONNode state = JSONNode::NewObject();
        state.Add("numShow", 0);
        state.Add("indexShow", JSONNode::NewArray());
        state.Add("indexCurrent", JSONNode());
        variablesState.Set(name, state);
    }

    if (!data.AppId.android || data.AppId.android->empty())
        return;
    AppId = *data.AppId.android;
    isInit = true;
    _listener = std::move(listener);
    CountryCodeDevice = data.CountryCodeDevice;
    CountryLocation = data.CountryLocation ? *data.CountryLocation : data.CountryCodeDevice;
    LanguageDevice = data.LanguageDevice;
    VersionCode = std::to_string(data.VersionCode);

    QueryString q(Method::GET);
    q.Add("appid", AppId);
    const std::string url = urlServer + "/getdata?" + commonQuery(q);
    Library::CoroutineHandler::StartStaticCoroutine(CoroutineRequest(url, [this](const Report& result) {
        auto response = result.find("response");
        if (response != result.end()) {
            JSONNode reply = JSONNode::Parse(response->second);
            if (reply.HasKey("app") && reply.HasKey("data")) {
                InfoAds = reply;
                dataFile.Set("InfoAds", reply);
                SaveFile(*filenameSave, dataFile);
            }
        }
        send(TypesAds::none, "init");
    }));
}

platform::Routine ZelvaneAds::CoroutineRequest(std::string url, ReportListener listener)
{
    auto request = std::make_shared<platform::HttpRequest>(platform::HttpRequest::Get(url));
    const AdsLimits& limits = AdsLimits::Current();
    request->SetHeader("x-api-key", x_api_key)
        .SetTimeout(limits.replyTimeoutSeconds)
        .SetStallTimeout(limits.stallSeconds)
        .SetMaxBytes(limits.maxReplyBytes);
    request->Send();
    while (!request->isDone())
        co_await platform::NextFrame{};
    Report report;
    if (request->isSuccess() && request->error().empty())
        report["response"] = request->text();
    else
        report["error"] = request->error().empty() ? std::string("request failed") : request->error();
    if (listener)
        listener(report);
}

platform::Routine ZelvaneAds::CoroutineDownload(std::string url, std::string path_filename,
                                                ReportListener listener)
{
    if (!isWebAddress(url)) {
        co_await platform::NextFrame{};
        if (listener)
            listener({{"error", "refused address"}});
        co_return;
    }
    // A video is written beside its place and kept only whole, within its caps and with frames no
    // larger than the limits allow, so a cut-off or oversized medium is never taken for a ready one.
    const AdsLimits& limits = AdsLimits::Current();
    static unsigned long downloads = 0;
    const std::string partPath = path_filename + ".part" + std::to_string(++downloads);
    std::error_code ignored;
    fs::remove(partPath, ignored);
    auto request = std::make_shared<platform::HttpRequest>(platform::HttpRequest::Get(url));
    request->DownloadTo(partPath)
        .SetMaxBytes(limits.maxMediaBytes)
        .SetStallTimeout(limits.stallSeconds)
        .SetTimeout(limits.mediaTimeoutSeconds);
    request->Send();
    while (!request->isDone())
        co_await platform::NextFrame{};
    std::string error;
    if (!request->isSuccess() || !request->error().empty())
        error = request->error().empty() ? std::string("download failed") : request->error();
    else if (!platform::VideoDecoder().Open(partPath, limits.maxVideoWidth, limits.maxVideoHeight))
        error = "not a playable video";
    else if (fs::rename(partPath, path_filename, ignored); ignored)
        error = "cannot keep the video";
    if (!error.empty()) {
        fs::remove(partPath, ignored);
        if (listener)
            listener({{"error", error}});
        co_return;
    }
    if (listener)
        listener({{"phase", "ended"}});
}

// Applies the limit for the whole type in this run. A missing limit or -1 means unlimited; with a
// limit of 3, numShow 2 still passes and 3 does not. Banners have no limit.
bool ZelvaneAds::checkShow(TypesAds type) const
{
    const JSONNode app = InfoAds.Get("app");
    if (app.IsNone())
        return false;
    if (type == TypesAds::banner)
        return true;
    const JSONNode limit = app.Get(type == TypesAds::interstitial ? "numShowInterstitial" : "numShowReward");
    if (limit.IsNone() || limit.AsInt() == -1)
        return true;
    return variablesState.Get(TypeName(type)).Get("numShow").AsInt() < limit.AsInt();
}

// Applies one ad's own cap across runs, using the saved counts. With NumShow 2, counts 0 and 1
// pass and 2 is refused. An ad lacking NumShow or Id is not capped.
bool ZelvaneAds::checkNumShow(const JSONNode& ad, TypesAds type) const
{
    if (ad.IsNone() || ad.Get("NumShow").IsNone() || ad.Get("Id").IsNone())
        return true;
    const JSONNode count = dataFile.Get("countShow").Get(TypeName(type)).Get(ad.Get("Id").Value());
    if (count.IsNone())
        return true;
    return count.AsInt() < ad.Get("NumShow").AsInt();
}

// Draws the next ad's position from the type's pool, or -1 if none fits. With isNotExist true an
// ad whose video is not yet on disk is accepted, which suits a load about to download it; with
// false the video must be there.
int ZelvaneAds::getIndexAds(TypesAds type, bool isNotExist)
{
    const JSONNode list = adList(type);
    if (InfoAds.Get("data").IsNone() || list.IsNone())
        return -1;
    JSONNode pool = variablesState[TypeName(type)]["indexShow"];
    // The pool refills only once it is empty, so ads take turns before repeating. Installed apps
    // are left out: with three ads and the second installed, it becomes 0, 2.
    if (pool.Count() == 0) {
        for (int i = 0; i < list.Count(); ++i)
            if (!checkAppInstall(list.At(i).Get("Package").Value()))
                pool.Add(i);
    }
    if (pool.Count() == 0)
        return -1;
    const int n = pool.Count();
    const JSONNode app = InfoAds.Get("app");
    // The mere presence of the key switches on list order; its value is not read.
    const bool inOrder = (type == TypesAds::interstitial && app.HasKey("isSenquenceInterstitial")) ||
                         (type == TypesAds::rewardedVideo && app.HasKey("isSenquenceReward"));
    auto randomPosition = [&pool] { return AdsManager::RandomInt(0, std::max(0, pool.Count() - 2)); };
    auto take = [&pool](int k) {
        if (k >= pool.Count())
            return 0;
        const int idx = pool.At(k).AsInt();
        pool.Remove(k);
        return idx;
    };
    int k = inOrder ? 0 : randomPosition();
    int idx = take(k);
    auto videoMissing = [&](int i) {
        const JSONNode ad = list.At(i);
        return !isReadyWithoutVideo(ad, type) && !fileExists(videoPath(ad));
    };
    if (!isNotExist) {
        // Draws again while the video is missing, at most n - 1 times, so the search ends even if
        // nothing has been downloaded.
        for (int retries = 0; videoMissing(idx) && retries < n - 1; ++retries) {
            k = inOrder ? k + 1 : randomPosition();
            idx = take(k);
        }
    }
    // The pool can hold positions from an earlier inventory, and a fresh reply may have shortened
    // the list.
    if (idx < 0 || idx >= list.Count())
        return -1;
    if (!isNotExist && videoMissing(idx))
        return -1;
    if (!checkNumShow(list.At(idx), type))
        return -1;
    return idx;
}

// Reserves an ad if none is reserved, then starts preparing media. The passed listener is unused:
// outcomes go to the one given to Initialize, and true means only that preparation was started.
bool ZelvaneAds::Load(TypesAds adType, LoadListener)
{
    JSONNode state = variablesState[TypeName(adType)];
    if (state.Get("indexCurrent").IsNone()) {
        const int idx = getIndexAds(adType, true);
        state.Set("indexCurrent", idx == -1 ? JSONNode() : JSONNode(idx));
    }
    return loadAds(adType);
}

// Prepares the reserved ad first and turns to the others only if it fails; with no reservation it
// prepares the whole list.
bool ZelvaneAds::loadAds(TypesAds type)
{
    const JSONNode list = adList(type);
    if (InfoAds.Get("data").IsNone() || list.IsNone())
        return false;
    if (!checkShow(type)) {
        send(type, "failed", true);
        return false;
    }
    JSONNode state = variablesState[TypeName(type)];
    const JSONNode current = state.Get("indexCurrent");
    auto toManager = [this](const EventAds& e) {
        if (_listener)
            _listener(e);
    };
    if (!current.IsNone()) {
        const int chosen = current.AsInt();
        // With four ads and 2 reserved, a failure of 2 leads to a second batch of 0, 1 and 3. A
        // reserved -1 fails at once in the same way, so all ads are tried.
        prepareBatch(type, {chosen}, [this, type, chosen, toManager](const EventAds& e) {
            std::vector<int> others;
            for (int i = 0; i < adList(type).Count(); ++i)
                if (i != chosen)
                    others.push_back(i);
            if (others.empty()) {
                toManager(e);
                return;
            }
            // Dropping the failed reservation lets checkLoaded or Show choose again among the ads
            // now being prepared.
            variablesState[TypeName(type)].Set("indexCurrent", JSONNode());
            prepareBatch(type, others, toManager);
        });
    } else {
        std::vector<int> all;
        for (int i = 0; i < list.Count(); ++i)
            all.push_back(i);
        prepareBatch(type, all, toManager);
    }
    return true;
}

// Starts preparing several ads that share one failure count. onFailed runs only if every one of
// them fails; a single success is enough to prevent it.
void ZelvaneAds::prepareBatch(TypesAds type, const std::vector<int>& indexes,
                              std::function<void(const EventAds&)> onFailed)
{
    // Shared ownership keeps the count alive until the last download callback has finished with
    // it.
    auto batch = std::make_shared<Batch>();
    // The size is set before any ad is started, because some fail immediately and countFailure
    // compares against it.
    batch->size = static_cast<int>(indexes.size());
    batch->onFailed = std::move(onFailed);
    // An empty batch would never count a failure, so its failure is reported here.
    if (indexes.empty()) {
        batch->onFailed(EventAds{kNetwork, "failed", type, std::nullopt, false});
        return;
    }
    for (int i : indexes)
        prepareOne(type, i, batch);
}

// Reports once, when the last ad of the batch has failed. Of three ads, two failures stay silent
// and the third sends "failed"; isError is true if at least one of them was a failed download.
void ZelvaneAds::countFailure(TypesAds type, const std::shared_ptr<Batch>& batch, bool isError)
{
    batch->isError = batch->isError || isError;
    batch->failures += 1;
    if (batch->failures == batch->size && batch->onFailed)
        batch->onFailed(EventAds{kNetwork, "failed", type, std::nullopt, batch->isError});
}

void ZelvaneAds::prepareOne(TypesAds type, int index, std::shared_ptr<Batch> batch)
{
    const JSONNode list = adList(type);
    const JSONNode ad = index >= 0 && index < list.Count() ? list.At(index) : JSONNode();
    if (ad.IsNone() || !checkNumShow(ad, type) || checkAppInstall(ad.Get("Package").Value())) {
        countFailure(type, batch, false);
        return;
    }
    std::vector<std::string> pictures;
    const JSONNode image = ad.Get("Image");
    if (image.IsArray())
        for (int i = 0; i < image.Count(); ++i)
            pictures.push_back(image.At(i).Value());
    else if (!image.IsNone())
        pictures.push_back(image.Value());
    if (!ad.Get("Icon").IsNone())
        pictures.push_back(ad.Get("Icon").Value());
    for (const std::string& url : pictures)
        if (!url.empty())
            downloadImage(url);

    if (isReadyWithoutVideo(ad, type)) {
        send(type, "loaded");
    } else if (!ad.Get("Video").IsNone()) {
        const std::string path = videoPath(ad);
        if (fileExists(path)) {
            send(type, "loaded");
            return;
        }
        Library::CoroutineHandler::StartStaticCoroutine(CoroutineDownload(
            replaceSpaces(ad.Get("Video").Value()), path, [this, type, batch](const Report& r) {
                if (r.count("phase"))
                    send(type, "loaded");
                else
                    countFailure(type, batch, true);
            }));
    } else {
        countFailure(type, batch, false);
    }
}

// Not a pure query: with nothing reserved it picks an ad and keeps it for Show, storing -1 if none
// fits.
bool ZelvaneAds::checkLoaded(TypesAds type)
{
    if (InfoAds.Get("data").IsNone() || adList(type).IsNone() || !checkShow(type))
        return false;
    JSONNode state = variablesState[TypeName(type)];
    if (state.Get("indexCurrent").IsNone())
        state.Set("indexCurrent", getIndexAds(type, true));
    const JSONNode current = state.Get("indexCurrent");
    if (current.IsNone() || current.AsInt() < 0)
        return false;
    const JSONNode ad = adList(type).At(current.AsInt());
    // Checked again because the reservation may be old: the cap may have been reached or the app
    // installed since.
    if (ad.IsNone() || !checkNumShow(ad, type) || checkAppInstall(ad.Get("Package").Value()))
        return false;
    return isReadyWithoutVideo(ad, type) || (!ad.Get("Video").IsNone() && fileExists(videoPath(ad)));
}

void ZelvaneAds::Hide(TypesAds) {}

GameObject* ZelvaneAds::view() const
{
    return viewObject.get();
}

// Unlocks closing and swaps the countdown number for the close sign.
void ZelvaneAds::enableClose()
{
    closeEnabled = true;
    GameObject* root = viewObject.get();
    if (GameObject* text = objectOf(root, "Ad/Info/ButtonClose/Text"))
        text->SetActive(false);
    if (GameObject* sign = objectOf(root, "Ad/Info/ButtonClose/Image"))
        sign->SetActive(true);
}

bool ZelvaneAds::Show(TypesAds type)
{
    if (isShow || InfoAds.Get("data").IsNone() || adList(type).IsNone() || !checkShow(type))
        return false;
    JSONNode state = variablesState[TypeName(type)];
    int idx;
    if (!state.Get("indexCurrent").IsNone()) {
        idx = state.Get("indexCurrent").AsInt();
        if (idx < 0)
            return false;
    } else {
        idx = getIndexAds(type, false);
        state.Set("indexCurrent", idx);
        if (idx < 0)
            return false;
    }
    const JSONNode ad = adList(type).At(idx);
    if (ad.IsNone())
        return false;
    JSONNode pool = state["indexShow"];
    for (int i = 0; i < pool.Count(); ++i)
        if (pool.At(i).AsInt() == idx) {
            pool.Remove(i);
            break;
        }
    state.Set("numShow", state.Get("numShow").AsInt() + 1);
    state.Set("indexCurrent", JSONNode());
    isShow = true;
    showingAd = ad;
    showingType = type;
    showingIndex = idx;
    closeEnabled = false;

    const JSONNode timeClose = ad.Get("timeClose");
    const int d = !timeClose.IsNone() ? timeClose.AsInt() : (type == TypesAds::rewardedVideo ? 30 : 5);

    const Labels captions = labels ? labels() : Labels{};
    GameObject* root = BuildZelvaneAdsView(captions.install, captions.policy);
    viewObject = root;
    if (!ad.Get("Icon").IsNone())
        addImage(partOf<platform::Image>(root, "Ad/Info/Icon/Image"), ad.Get("Icon").Value());
    if (auto* name = partOf<platform::Text>(root, "Ad/Info/Name"))
        name->text = ad.Get("AppName").Value();
    if (auto* description = partOf<platform::Text>(root, "Ad/Info/Description")) {
        const JSONNode d = ad.Get("Description");
        if (d.IsObject())
            description->text =
                !d.Get(LanguageDevice).IsNone() ? d.Get(LanguageDevice).Value() : d.Get("en").Value();
        else
            description->text = d.Value();
    }
    if (auto* install = partOf<platform::Button>(root, "Ad/Info/ButtonInstall"))
        install->onClick.AddListener([this] {
            clickAds();
            if (closeEnabled)
                closeAds();
        });
    if (auto* close = partOf<platform::Button>(root, "Ad/Info/ButtonClose"))
        close->onClick.AddListener([this] {
            if (closeEnabled)
                closeAds();
        });
    if (auto* policy = partOf<platform::Button>(root, "Ad/Info/ButtonPolicy"))
        policy->onClick.AddListener(
            [] { platform::Device::OpenURL(platform::Settings::GetString("ZelvaneAdsPolicyUrl")); });
    const JSONNode image = ad.Get("Image");
    if (!image.IsNone())
        addImage(partOf<platform::Image>(root, "Ad/BoxVideo/FixWidth/Image"),
                 image.IsArray() ? image.At(0).Value() : image.Value());

    GameObject* picture = objectOf(root, "Ad/BoxVideo/FixWidth/Image");
    if (ad.Get("isStatic").AsBool() && type != TypesAds::rewardedVideo) {
        enableClose();
        if (picture)
            picture->SetActive(true);
    } else {
        GameObject* video = objectOf(root, "Ad/BoxVideo/FixWidth/Video");
        if (picture)
            picture->SetActive(false);
        if (GameObject* playerObject = objectOf(root, "Ad/BoxVideo/FixWidth/Video/VideoPlayer")) {
            auto* player = playerObject->AddComponent<platform::VideoPlayer>();
            platform::Ref<GameObject> videoRef(video), pictureRef(picture);
            // A video that ends, or cannot be decoded at all, gives way to the ad's picture.
            player->loopPointReached = [videoRef, pictureRef] {
                if (videoRef)
                    videoRef.get()->SetActive(false);
                if (pictureRef)
                    pictureRef.get()->SetActive(true);
            };
            player->url = videoPath(ad);
            player->maxWidth = AdsLimits::Current().maxVideoWidth;
            player->maxHeight = AdsLimits::Current().maxVideoHeight;
            player->Play();
        }
        if (d <= 0) {
            enableClose();
        } else {
            if (auto* text = partOf<platform::Text>(root, "Ad/Info/ButtonClose/Text"))
                text->text = std::to_string(d);
            countdown = Library::Timer::PerformWithDelay(
                1000,
                [this, d](const Library::Timer::EventTimer& e) {
                    if (auto* text = partOf<platform::Text>(viewObject.get(), "Ad/Info/ButtonClose/Text"))
                        text->text = std::to_string(d - e.count);
                    if (e.count == d)
                        enableClose();
                },
                d);
        }
    }
    send(type, "displayed");

    const JSONNode id = ad.Get("Id");
    if (!id.IsNone()) {
        if (!dataFile.Get("countShow").IsObject())
            dataFile.Set("countShow", JSONNode::NewObject());
        JSONNode counts = dataFile["countShow"][TypeName(type)];
        if (!counts.IsObject()) {
            counts = JSONNode::NewObject();
            dataFile["countShow"].Set(TypeName(type), counts);
        }
        counts.Set(id.Value(), counts.Get(id.Value()).AsInt() + 1);
        SaveFile(*filenameSave, dataFile);
    }
    return true;
}

// Reports the click, optionally notifies the server, then opens the ad's link. It leaves the view
// and the reservation alone.
void ZelvaneAds::clickAds()
{
    if (!isShow)
        return;
    send(showingType, "clicked");
    if (showingAd.Get("isAnalyticsClick").AsBool()) {
        QueryString q(Method::GET);
        q.Add("appid", AppId);
        q.Add("adType", TypeName(showingType));
        // An ad without an Id is identified by its position in the list.
        q.Add("unit_id",
              showingAd.Get("Id").IsNone() ? std::to_string(showingIndex) : showingAd.Get("Id").Value());
        const std::string url = urlServer + "/clickads?" + commonQuery(q);
        // No listener is passed: the answer is not needed, and a failed notice does not hold up
        // the link.
        Library::CoroutineHandler::StartStaticCoroutine(CoroutineRequest(url, {}));
    }
    if (!showingAd.Get("Link").IsNone())
        platform::Device::OpenURL(showingAd.Get("Link").Value());
}

// Takes the ad down and then reports it. A second call does nothing, so the reward is not sent
// twice for one show.
void ZelvaneAds::closeAds()
{
    if (!isShow)
        return;
    // The timer is stopped before the view goes, so no later tick can unlock closing for the next
    // ad.
    Library::Timer::Cancel(countdown);
    countdown.reset();
    // Cleared before the events are sent, so a listener may call Show from inside them.
    isShow = false;
    if (GameObject* root = viewObject.get())
        GameObject::Destroy(root);
    viewObject = nullptr;
    // Copied first because a listener that shows another ad on "reward" would overwrite
    // showingType before "closed" is sent.
    const TypesAds type = showingType;
    if (type == TypesAds::rewardedVideo)
        send(TypesAds::rewardedVideo, "reward");
    send(type, "closed");
}

void ZelvaneAds::addImage(platform::Image* objImage, const std::string& url)
{
    if (!objImage || url.empty())
        return;
    const std::string path = picturePath(url);
    auto apply = [path](platform::Image* image) {
        if (auto sprite = LoadSprite(path)) {
            image->sprite = sprite;
            image->color = platform::Color(1, 1, 1, 1);
        }
    };
    if (LoadSprite(path)) {
        apply(objImage);
        return;
    }
    platform::Ref<platform::Image> image(objImage);
    downloadImage(url, [image, apply](const Report&) {
        if (image)
            apply(image.get());
    });
}

void ZelvaneAds::downloadImage(const std::string& url, ReportListener onComplete)
{
    const std::string path = picturePath(url);
    const Report done = {{"filename", fs::path(path).filename().string()},
                         {"baseDir", Library::Download::pathDownloadImage()}};
    if (Library::Download::IsPicture(path)) {
        if (onComplete)
            onComplete(done);
        return;
    }
    if (!isWebAddress(url))
        return;
    // The picture cache's own download: its caps, and a body that is no picture is never kept.
    auto download = std::make_shared<Library::DownloadFile>(nullptr);
    download->maxBytes = Library::LibrarySettings::Current().maxPictureBytes;
    download->accept = Library::Download::IsPicture;
    download->run(url, path, [onComplete, done](const Library::DownloadReport& r) {
        if (r.count("phase") && onComplete)
            onComplete(done);
    });
}

} // namespace Plugins::Ads
