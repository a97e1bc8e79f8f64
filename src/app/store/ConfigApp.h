// ConfigApp: the build values of the game (version, app name, server folder)
// and every address, id and key the game talks to, read from the settings so an
// operator can point a build at other servers.
#pragma once

#include "Library/LibrarySettings.h"

#include <string>
#include <vector>

class ConfigApp {
public:
    // The build's version, from CMake; no setting changes it.
    static int VersionCode;
    static std::string VersionName;
    static inline int VersionData = 4;
    static inline std::string AppName = "Tambrel";
    static inline std::string rootFolderServer = "zuzavaravud";

    struct UrlServer {
        int index = 0;
        std::string name;
        std::string server;
    };
    // Every address comes from the settings (config/tambrel.json and what lies over it); built in,
    // an address is empty, so a program or test that loads no settings reaches no server by chance.
    // The two API hosts, "sv2" (index 0) and "sv1" (index 1).
    static inline std::vector<UrlServer> UrlServers = {{0, "sv2", ""}, {1, "sv1", ""}};

    static inline std::string X_API_KEY;
    // The largest reply of the web API and the largest song or picture file
    // taken in, in bytes; a bigger one fails like a lost connection.
    static inline int MaxApiReplyBytes = 16 * 1024 * 1024;
    static inline int MaxDownloadBytes = 256 * 1024 * 1024;
    // A song or picture download that brings no byte for this long fails: a host that stops
    // sending would otherwise hold the loading screen for ever.
    static inline int DownloadStallSeconds = 30;
    // The longest a whole song or picture download may take, however steadily it trickles in.
    static inline int DownloadTimeoutSeconds = 900;
    // A web API call that brings no byte for this long fails, like one that outlasts its time-out.
    static inline int ApiStallSeconds = 15;
    static inline int ApiTimeoutSeconds = 30;
    // Pictures (covers, avatars, house-ad pictures) and house-ad videos: the largest file, and the
    // largest size a picture or a video frame may declare before it is decoded.
    static inline int MaxPictureBytes = 16 * 1024 * 1024;
    static inline int MaxImageWidth = 4096;
    static inline int MaxImageHeight = 4096;
    // The ads rules and the house-ad list are small JSON replies; the house-ad media are short clips.
    static inline int MaxAdsReplyBytes = 1024 * 1024;
    static inline int MaxAdMediaBytes = 64 * 1024 * 1024;
    static inline int AdsTimeoutSeconds = 20;
    static inline std::string MediaBaseUrl;
    static inline std::string FacebookGraphUrl;
    static inline std::string StoreListingUrl;
    static inline std::string PackageName = "com.tambrel.game";
    static inline std::string TermsService;
    static inline std::string PrivacyPolicy;
    static inline std::string homepage;
    static inline std::string fanpage;
    static inline std::string channelYoutube;
    static inline std::string SupportMail = "support@tambrel.local";

    // The ads rules server and the house-ad server.
    static inline std::string AdsUrlServer;
    static inline std::string ZelvaneAdsUrlServer;

    static inline std::string AppId = "tambrel-local";
    static inline std::string AppIdAdmob_Android;
    static inline std::string AppIdAdmob_iOS;
    static inline std::string UnitIdAdmob_interstitial_Android;
    static inline std::string UnitIdAdmob_rewardedVideo_Android;
    static inline std::string UnitIdAdmob_interstitial_iOS;
    static inline std::string UnitIdAdmob_rewardedVideo_iOS;
    static inline std::string AppIdUnityAds_Android;
    static inline std::string AppIdUnityAds_iOS;
    static inline std::string AppIdZelvaneAds_Android = "tambrel-local";
    static inline std::string AppIdZelvaneAds_iOS = "tambrel-local";

    // Reads every value from the setting of the same name (platform::Settings
    // must be loaded first). A setting that is absent keeps the value the member
    // holds, so a --config file may carry only the keys it changes. "UrlServers"
    // is an array of {"index", "name", "server"}; an empty or malformed array
    // keeps the current list. Then hands the Library its share (ForLibrary).
    static void Load();
    // The addresses, key and caps the web client and the downloads work with, from the values above.
    static Library::LibrarySettings ForLibrary();
};
