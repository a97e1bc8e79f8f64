// ConfigApp: loads the build values from the settings, keeping the built-in
// value for any setting the configuration leaves out.
#include "app/store/ConfigApp.h"

#include "Plugins/Ads/AdsLimits.h"
#include "platform/json/Settings.h"

namespace {

// The ads servers' share of the caps: their replies, the house-ad videos and their frames.
Plugins::Ads::AdsLimits forAds()
{
    // Some caps are shared: ad videos take the image width and height limits and the download
    // timeout, and the stall limit is the one for API calls. Changing those settings changes the
    // ads as well.
    Plugins::Ads::AdsLimits limits;
    limits.maxReplyBytes = ConfigApp::MaxAdsReplyBytes;
    limits.replyTimeoutSeconds = ConfigApp::AdsTimeoutSeconds;
    limits.stallSeconds = ConfigApp::ApiStallSeconds;
    limits.maxMediaBytes = ConfigApp::MaxAdMediaBytes;
    limits.mediaTimeoutSeconds = ConfigApp::DownloadTimeoutSeconds;
    limits.maxVideoWidth = ConfigApp::MaxImageWidth;
    limits.maxVideoHeight = ConfigApp::MaxImageHeight;
    return limits;
}

// Accepts a number or a boolean as text too, so 123 without quotes becomes "123". A missing key,
// an object or an array leaves the target alone, while an empty string does replace it.
void readString(const char* key, std::string& target)
{
    platform::JSONNode node = platform::Settings::Get(key);
    if (node.IsString() || node.IsNumber() || node.IsBool())
        target = node.Value();
}

// A missing key keeps the current value. For a key that is there, the current value is also what
// GetInt receives as its fallback.
void readInt(const char* key, int& target)
{
    platform::JSONNode node = platform::Settings::Get(key);
    if (node.IsNone())
        return;
    target = platform::Settings::GetInt(key, target);
}

// All or nothing: one entry that is no object or has no text under "server" drops the whole
// configured list, and the servers known so far stay. A missing or empty list does the same, so
// this never leaves UrlServers empty if it was filled before.
void readServers()
{
    platform::JSONNode list = platform::Settings::Get("UrlServers");
    if (!list.IsArray() || list.Count() == 0)
        return;
    // Collected apart from ConfigApp::UrlServers, so that a return halfway through leaves no
    // partial list behind.
    std::vector<ConfigApp::UrlServer> servers;
    for (int i = 0; i < list.Count(); ++i) {
        platform::JSONNode entry = list.At(i);
        if (!entry.IsObject() || !entry.Get("server").IsString())
            return;
        ConfigApp::UrlServer server;
        // Without an index of its own an entry takes its position, counted from 0: the third one
        // gets 2. Mixing entries with and without an index can therefore give two servers the same
        // number.
        server.index = entry.Get("index").IsNone() ? i : entry.Get("index").AsInt();
        server.name = entry.Get("name").Value();
        server.server = entry.Get("server").Value();
        servers.push_back(std::move(server));
    }
    ConfigApp::UrlServers = std::move(servers);
}

} // namespace

// Both version values come from the build's macros. Load does not read them, so the configuration
// cannot change them.
int ConfigApp::VersionCode = TAMBREL_VERSION_CODE;
std::string ConfigApp::VersionName = TAMBREL_VERSION;

// Overwrites the built-in values in place with what the settings hold, then hands them on to the
// library and the ads. A second call starts from the values of the first, so a key that has gone
// missing since then keeps its last value, not the built-in one.
void ConfigApp::Load()
{
    readInt("VersionData", VersionData);
    readString("AppName", AppName);
    readString("rootFolderServer", rootFolderServer);
    readServers();

    readString("X_API_KEY", X_API_KEY);
    readInt("MaxApiReplyBytes", MaxApiReplyBytes);
    readInt("MaxDownloadBytes", MaxDownloadBytes);
    readInt("DownloadStallSeconds", DownloadStallSeconds);
    readInt("DownloadTimeoutSeconds", DownloadTimeoutSeconds);
    readInt("ApiStallSeconds", ApiStallSeconds);
    readInt("ApiTimeoutSeconds", ApiTimeoutSeconds);
    readInt("MaxPictureBytes", MaxPictureBytes);
    readInt("MaxImageWidth", MaxImageWidth);
    readInt("MaxImageHeight", MaxImageHeight);
    readInt("MaxAdsReplyBytes", MaxAdsReplyBytes);
    readInt("MaxAdMediaBytes", MaxAdMediaBytes);
    readInt("AdsTimeoutSeconds", AdsTimeoutSeconds);
    readString("MediaBaseUrl", MediaBaseUrl);
    readString("FacebookGraphUrl", FacebookGraphUrl);
    readString("StoreListingUrl", StoreListingUrl);
    readString("PackageName", PackageName);
    readString("TermsService", TermsService);
    readString("PrivacyPolicy", PrivacyPolicy);
    readString("homepage", homepage);
    readString("fanpage", fanpage);
    readString("channelYoutube", channelYoutube);
    readString("SupportMail", SupportMail);

    readString("AdsUrlServer", AdsUrlServer);
    readString("ZelvaneAdsUrlServer", ZelvaneAdsUrlServer);

    readString("AppId", AppId);
    readString("AppIdAdmob_Android", AppIdAdmob_Android);
    readString("AppIdAdmob_iOS", AppIdAdmob_iOS);
    readString("UnitIdAdmob_interstitial_Android", UnitIdAdmob_interstitial_Android);
    readString("UnitIdAdmob_rewardedVideo_Android", UnitIdAdmob_rewardedVideo_Android);
    readString("UnitIdAdmob_interstitial_iOS", UnitIdAdmob_interstitial_iOS);
    readString("UnitIdAdmob_rewardedVideo_iOS", UnitIdAdmob_rewardedVideo_iOS);
    readString("AppIdUnityAds_Android", AppIdUnityAds_Android);
    readString("AppIdUnityAds_iOS", AppIdUnityAds_iOS);
    readString("AppIdZelvaneAds_Android", AppIdZelvaneAds_Android);
    readString("AppIdZelvaneAds_iOS", AppIdZelvaneAds_iOS);

    // Both calls must stay after the reads, since they pass on the values as they are now. A later
    // change to a ConfigApp field does not reach settings built here until Configure is called
    // again.
    Library::LibrarySettings::Configure(ForLibrary());
    Plugins::Ads::AdsLimits::Configure(forAds());
}

// Copies the current values into the library's own settings type, so the library takes them
// without knowing ConfigApp. A new setting the library needs has to be read in Load and copied
// here as well.
Library::LibrarySettings ConfigApp::ForLibrary()
{
    Library::LibrarySettings settings;
    settings.rootFolderServer = rootFolderServer;
    // HttpServerInfo is filled by position: index, address, name. Address and name are both text,
    // so swapping them would still compile.
    for (const UrlServer& s : UrlServers)
        settings.urlServers.push_back(Library::HttpServerInfo{s.index, s.server, s.name});
    settings.apiKey = X_API_KEY;
    settings.versionCode = VersionCode;
    settings.packageName = PackageName;
    settings.maxApiReplyBytes = MaxApiReplyBytes;
    settings.mediaBaseUrl = MediaBaseUrl;
    settings.facebookGraphUrl = FacebookGraphUrl;
    settings.maxDownloadBytes = MaxDownloadBytes;
    settings.downloadStallSeconds = DownloadStallSeconds;
    settings.downloadTimeoutSeconds = DownloadTimeoutSeconds;
    settings.apiStallSeconds = ApiStallSeconds;
    settings.apiTimeoutSeconds = ApiTimeoutSeconds;
    settings.maxPictureBytes = MaxPictureBytes;
    settings.maxImageWidth = MaxImageWidth;
    settings.maxImageHeight = MaxImageHeight;
    return settings;
}
