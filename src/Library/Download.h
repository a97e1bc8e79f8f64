// Download: the song cache. Decides the cached names of a song's MIDI and MP3 files, reuses what is
// cached, fetches the rest with one combined progress stream, and shows artwork and avatars from
// the picture cache.
#pragma once

#include "Library/DownloadFile.h"
#include "platform/json/JSONNode.h"

#include <memory>
#include <string>

namespace platform {
class Behaviour;
class Image;
struct Sprite;
} // namespace platform

namespace Library {

class Download {
public:
    // The folders of cached song files ("song-cache") and of cached pictures ("picture-cache"), each
    // its own folder in the persistent data folder, apart from the saves, so no download can land on
    // a save. Functions rather than fields, so they follow a data folder chosen at start-up or by a
    // test; the folder is made when missing.
    static std::string pathDownloadFile();
    static std::string pathDownloadImage();

    // Every routine runs on host (null: the persistent CoroutineHandler) and ends with it.
    // Reports "percent" while loading, then once either {"error": text} or the completion report
    // {"MidiFileName", "MidiPath", "Mp3FileName", "Mp3Path"}; with both files cached the completion
    // report comes before this call returns.
    static void downloadSong(platform::Behaviour* host, const platform::JSONNode& dataSong,
                             DownloadCallback callback);
    // One half each: "percent" and "error" as they come, then {"phase": "ended", name, path}.
    static void downloadMidi(platform::Behaviour* host, const platform::JSONNode& dataSong,
                             DownloadCallback callback);
    static void downloadMp3(platform::Behaviour* host, const platform::JSONNode& dataSong,
                            DownloadCallback callback);

    // Shows the picture at url in objImage, from the cache when it is there. The cached file is named
    // by pictureFileName of filename, or of the full address when filename is empty. A download that
    // does not decode as a picture within the size settings is deleted, never kept.
    static void downloadImage(platform::Behaviour* host, platform::Image* objImage, const std::string& url,
                              const std::string& filename = "");
    static void downloadAvatar(platform::Behaviour* host, platform::Image* objImage,
                               const platform::JSONNode& user_info, int size = 150);

    // Removes a cached song file the game found to be no song (a server sent other bytes), so the
    // next try fetches it again. Only a file the cache itself holds, directly in its folder, goes: a
    // player's own song in a folder of its own is never touched.
    static void discardSongFile(const std::string& path);

    // A PNG or JPEG file as a sprite over the whole texture; null when absent, empty, undecodable,
    // larger than the picture cap or declaring a size beyond the settings' width and height (read
    // from its header before anything is decoded).
    static std::shared_ptr<platform::Sprite> LoadSprite(const std::string& path);
    static bool IsPicture(const std::string& path);
    // The cached picture's name: the MD5 digest of its source (an address or a caller's name).
    static std::string pictureFileName(const std::string& source);

    static std::string getFilenameByUrl(const std::string& url);

    // The address a record's text stands for: http(s) addresses as they are, anything without a
    // scheme joined to the configured media base URL. A file address is kept only when it lies inside
    // the game's shipped assets or a file:// media base; any other (a record is the server's to
    // write) gives the empty text, which no download follows.
    static std::string getFullUrl(const std::string& address);
};

} // namespace Library
