// LibrarySettings: the addresses, keys and caps the web client and the downloads work with. The
// program that starts the Library hands them in (the game from its configuration, a tool, a test),
// so nothing in the Library reaches up for the app's settings.
#pragma once

#include <string>
#include <vector>

namespace Library {

// One API host of the web client.
struct HttpServerInfo {
    int index = 0;
    std::string server; // base URL of the API, ending with "/api/"
    std::string name;
};

struct LibrarySettings {
    // The web API: its folder on the server, its hosts in failover order, the key every request
    // carries, and the build facts every query opens with.
    std::string rootFolderServer;
    std::vector<HttpServerInfo> urlServers;
    std::string apiKey;
    int versionCode = 0;
    std::string packageName;
    // The largest reply of the web API taken in, in bytes; a bigger one fails like a lost connection.
    int maxApiReplyBytes = 16 * 1024 * 1024;
    // An API call that brings no byte for this long fails, and none lasts longer than the time-out.
    int apiStallSeconds = 15;
    int apiTimeoutSeconds = 30;

    // Downloads: relative addresses join the media base; a profile picture without its own address
    // comes from the graph host.
    std::string mediaBaseUrl;
    std::string facebookGraphUrl;
    // The largest song or picture file taken in, in bytes, and how long a host may send nothing
    // before the download fails.
    int maxDownloadBytes = 256 * 1024 * 1024;
    int downloadStallSeconds = 30;
    // The longest a whole song or picture download may take, however steadily it trickles in.
    int downloadTimeoutSeconds = 900;
    // Pictures (covers, avatars, house-ad pictures): the largest file, and the largest size a picture
    // may declare in its header before it is decoded.
    int maxPictureBytes = 16 * 1024 * 1024;
    int maxImageWidth = 4096;
    int maxImageHeight = 4096;

    // The record in force: the one last handed to Configure, else a default record whose addresses
    // are empty (a request to them fails at once instead of reaching some server by chance).
    static const LibrarySettings& Current();
    static void Configure(LibrarySettings settings);
};

} // namespace Library
