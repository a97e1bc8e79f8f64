// ZelvaneAds: the house network ("zelvaneAds") behind the manager's adapter contract. Fetches the
// inventory of the operator's other apps (kept in an enciphered file), downloads their pictures and
// videos, picks the next ad in order or at random (skipping installed apps and ads at their show
// limits), shows it full screen with a close countdown and reports clicks.
#pragma once

#include "Plugins/Ads/AdNetwork.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/json/JSONNode.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class GameObject;
class Image;
struct Sprite;
} // namespace platform

namespace Library {
class TimerId;
}

namespace Plugins::Ads {

class ZelvaneAds : public AdNetwork {
public:
    enum class Method { GET = 0, POST = 1 };
    class QueryString {
    public:
        explicit QueryString(Method m = Method::GET) : method(m) {}
        void Add(const OptString& variable, const OptString& value);
        std::string Get() const;
        Method method;
        std::vector<std::pair<std::string, std::string>> query_string;
    };
    using Report = std::map<std::string, std::string>;
    using ReportListener = std::function<void(const Report&)>;

    bool isInit = false;
    EventListener _listener;
    std::string AppId = "YOUR_APP_ID";
    std::string urlServer; // the "ZelvaneAdsUrlServer" setting
    std::string x_api_key; // the "X_API_KEY" setting
    std::string folderName = "zelvaneads";
    const std::array<std::string, 3> typeAds = {"banner", "interstitial", "rewardedVideo"};
    std::string CountryCodeDevice = "US";
    std::string CountryLocation = "US";
    std::string LanguageDevice = "en";
    std::string VersionCode = "1";
    platform::JSONNode InfoAds = platform::JSONNode::NewObject();
    OptString filenameSave;
    platform::JSONNode dataFile = platform::JSONNode::NewObject();
    platform::JSONNode variablesState = platform::JSONNode::NewObject();
    bool isShow = false;
    std::string baseDirVideo; // the cache folder, set at Initialize

    // The view's two button captions, asked for each time an ad is shown so they follow the player's
    // language as it is then; the game hands in its language table's texts.
    struct Labels {
        std::string install = "Install";
        std::string policy = "Privacy policy";
    };
    static inline std::function<Labels()> labels;

    void Initialize(const DataAds& data, EventListener listener = {}) override;
    bool Load(TypesAds adType, LoadListener listener = {}) override;
    bool Show(TypesAds adType) override;
    void Hide(TypesAds adType) override;
    bool checkLoaded(TypesAds adType) override;

    bool loadAds(TypesAds adType);
    bool checkNumShow(const platform::JSONNode& dataAds, TypesAds adType) const;
    bool checkShow(TypesAds adType) const;
    int getIndexAds(TypesAds adType, bool isNotExist = false);
    static bool checkAppInstall(const std::string& bundleID);
    static void SaveFile(const std::string& filename, const platform::JSONNode& data);
    static platform::JSONNode LoadFile(const std::string& filename);
    static std::shared_ptr<platform::Sprite> LoadSprite(const std::string& path);
    // Pictures live in the game's picture cache under the digest of their address, and are kept only
    // when they decode within its caps.
    void addImage(platform::Image* objImage, const std::string& url);
    void downloadImage(const std::string& url, ReportListener onComplete = {});
    static std::string picturePath(const std::string& url);
    platform::Routine CoroutineRequest(std::string url, ReportListener listener);
    platform::Routine CoroutineDownload(std::string url, std::string path_filename, ReportListener listener);
    static std::pair<std::string, std::string> getFilenameByUrl(const std::string& url,
                                                                const std::string& ext_default = "");
    static std::string encodeUrl(const std::string& value);
    static std::string decodeUrl(const std::string& value);
    static std::string encodePost(const std::string& value);

    // The view on screen (tests and the screenshot read it).
    platform::GameObject* view() const;
    void clickAds();
    void closeAds();
    bool isCloseEnabled() const { return closeEnabled; }
    std::string videoPath(const platform::JSONNode& ad) const;

private:
    struct Batch {
        int failures = 0;
        int size = 0;
        bool isError = false;
        std::function<void(const EventAds&)> onFailed;
    };
    void prepareOne(TypesAds type, int index, std::shared_ptr<Batch> batch);
    void prepareBatch(TypesAds type, const std::vector<int>& indexes,
                      std::function<void(const EventAds&)> onFailed);
    void countFailure(TypesAds type, const std::shared_ptr<Batch>& batch, bool isError);
    void send(TypesAds type, const std::string& phase, bool isError = false);
    platform::JSONNode adList(TypesAds type) const;
    bool isReadyWithoutVideo(const platform::JSONNode& ad, TypesAds type) const;
    void enableClose();
    std::string commonQuery(QueryString& q) const;

    platform::Ref<platform::GameObject> viewObject;
    std::shared_ptr<Library::TimerId> countdown;
    bool closeEnabled = false;
    platform::JSONNode showingAd;
    TypesAds showingType = TypesAds::none;
    int showingIndex = -1;
};

} // namespace Plugins::Ads
