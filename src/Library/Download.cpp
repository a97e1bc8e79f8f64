// Download: cached names, cache hits and the combined progress of a song's two files; pictures and
// avatars from the picture cache. Downloads go only into the song and picture caches, folders of
// their own in the data folder, under digest names the game makes; a path a song record gives is
// only ever read.
#include "Library/Download.h"

#include "Library/Crypto.h"
#include "Library/LibrarySettings.h"
#include "Library/Md5.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/device/Resources.h"
#include "platform/file/WholeFile.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageHeader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace Library {

namespace {

namespace fs = std::filesystem;
using platform::JSONNode;

// The record keys and report keys of one half of a song.
struct SongFile {
    const char* addressKey;
    const char* otherAddressKey;
    const char* fileNameKey;
    const char* pathKey;
    const char* reportName;
    const char* reportPath;
    bool encipher;
};

const SongFile midiFile{"Data", "Midi", "DataFileName", "DataPath", "MidiFileName", "MidiPath", true};
const SongFile mp3File{"Background", "Mp3", "BackgroundFileName", "BackgroundPath", "Mp3FileName",
                       "Mp3Path",    false};

bool has(const JSONNode& record, const char* key)
{
    return !record.Get(key).IsNone();
}
std::string text(const JSONNode& record, const char* key)
{
    return record.Get(key).Value();
}

// A cap from the settings (bytes or pixels); a negative setting lets nothing through.
std::size_t capOf(int setting)
{
    return static_cast<std::size_t>(std::max(setting, 0));
}

bool readBytes(const std::string& path, std::size_t maxBytes, Bytes& bytes)
{
    return platform::ReadWholeFile(path, maxBytes, bytes).ok();
}

std::string cacheFolder(const char* name)
{
    const std::string folder = platform::Device::DataPath() + "/" + name;
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return folder;
}

// What the picture header declares must fit the settings before a pixel is unpacked.
bool pictureFits(const Bytes& bytes)
{
    const auto header = platform::ImageHeader::Read(bytes.data(), bytes.size());
    if (!header)
        return false;
    return header->width <= capOf(LibrarySettings::Current().maxImageWidth) &&
           header->height <= capOf(LibrarySettings::Current().maxImageHeight);
}

std::shared_ptr<platform::Texture2D> decodePicture(const std::string& path)
{
    Bytes bytes;
    if (!readBytes(path, capOf(LibrarySettings::Current().maxPictureBytes), bytes) || !pictureFits(bytes))
        return nullptr;
    return platform::Texture2D::LoadMemory(bytes);
}

void removeFile(const std::string& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
}

// The downloaded MIDI bytes, enciphered in place under the default key. False leaves no file behind,
// so a file the game could not encipher is never taken for a cached one.
bool encipherInPlace(const std::string& path)
{
    Bytes plain;
    if (!readBytes(path, capOf(LibrarySettings::Current().maxDownloadBytes), plain)) {
        removeFile(path);
        return false;
    }
    // An empty download is refused by the cipher (logged there as "Error: ...").
    std::optional<Bytes> sealed = Crypto::EncryptFromBytes(plain, "");
    if (!sealed ||
        !platform::WriteWholeFile(
            path, std::string_view(reinterpret_cast<const char*>(sealed->data()), sealed->size()))) {
        removeFile(path);
        return false;
    }
    return true;
}

// The scheme of an address in lower case, as curl reads it; empty when the address has none.
std::string schemeOf(const std::string& address)
{
    const size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0 || address.find_first_of("/?#") < colon)
        return "";
    std::string scheme;
    for (char c : address.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return "";
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

// The local path of a "file:///..." address as curl opens it (percent escapes decoded, no query);
// empty for a file address naming a host or holding a NUL.
std::string filePathOf(const std::string& address)
{
    const std::string rest = address.substr(address.find(':') + 1);
    if (rest.rfind("///", 0) != 0)
        return "";
    const std::string encoded = rest.substr(2, rest.find_first_of("?#") - 2);
    std::string path;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size() &&
            std::isxdigit(static_cast<unsigned char>(encoded[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(encoded[i + 2]))) {
            path += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += encoded[i];
        }
    }
    return path.find('\0') == std::string::npos ? path : "";
}

// Local files come only from the shipped assets or from an operator's file:// media base.
bool isAllowedFile(const std::string& address)
{
    const std::string path = filePathOf(address);
    if (path.empty())
        return false;
    const std::string assets = platform::Resources::AssetsPath();
    if (!assets.empty() && platform::Device::IsInside(assets, path))
        return true;
    const std::string& base = LibrarySettings::Current().mediaBaseUrl;
    if (schemeOf(base) != "file")
        return false;
    const std::string basePath = filePathOf(base);
    return !basePath.empty() && platform::Device::IsInside(basePath, path);
}

bool refusePath(const std::string& base, const std::string& path)
{
    if (platform::Device::IsInside(base, path))
        return false;
    platform::Log::Write("Download refused, path outside the data folder: " + path);
    return true;
}

void downloadSongFile(platform::Behaviour* host, const JSONNode& dataSong, const SongFile& kind,
                      DownloadCallback callback)
{
    std::string address;
    if (has(dataSong, kind.addressKey))
        address = text(dataSong, kind.addressKey);
    else if (has(dataSong, kind.otherAddressKey))
        address = text(dataSong, kind.otherAddressKey);
    if (!address.empty())
        address = Download::getFullUrl(address);

    const std::string name = Md5::Hash(has(dataSong, kind.fileNameKey) ? text(dataSong, kind.fileNameKey)
                                                                       : Download::getFilenameByUrl(address));
    auto ended = [&](const std::string& path) {
        return DownloadReport{{"phase", "ended"}, {kind.reportName, name}, {kind.reportPath, path}};
    };
    std::error_code error;

    // A path the record gives is a file already on the device (the player's own song): it is read
    // when it is there and never written, and it has to stay inside the data folder.
    if (has(dataSong, kind.pathKey)) {
        const std::string given = text(dataSong, kind.pathKey);
        if (refusePath(platform::Device::DataPath(), given) || !fs::is_regular_file(given, error) ||
            fs::file_size(given, error) == 0 || error) {
            if (!error && fs::exists(given, error))
                platform::Log::Write("Download refused, the song's own file is no song file: " + given);
            callback({{"error", "unknown_error"}});
            return;
        }
        callback(ended(given));
        return;
    }

    // The cache is the game's own folder: a cached file is a regular file, not a link, and anything
    // else found under its name (a link, a pipe, an empty file) is taken away and fetched again.
    const std::string path = Download::pathDownloadFile() + "/" + name;
    const DownloadReport hit = ended(path);
    const fs::file_status there = fs::symlink_status(path, error);
    if (fs::is_regular_file(there)) {
        if (fs::file_size(path, error) > 0 && !error) {
            callback(hit);
            return;
        }
        removeFile(path);
    } else if (fs::exists(there) && !fs::is_directory(there)) {
        platform::Log::Write("Download: " + path + " is no cached file; it is fetched again");
        removeFile(path);
    }

    // A record without an address for this file cannot be fetched.
    if (address.empty()) {
        callback({{"error", "unknown_error"}});
        return;
    }

    const bool encipher = kind.encipher;
    std::make_shared<DownloadFile>(host)->run(address, path, [=](const DownloadReport& report) {
        if (report.count("phase") && report.at("phase") == "ended") {
            if (encipher && !encipherInPlace(path)) {
                callback({{"error", "unknown_error"}});
                return;
            }
            callback(hit);
            return;
        }
        callback(report);
    });
}

float parsePercent(const std::string& value)
{
    float percent = 0;
    std::from_chars(value.data(), value.data() + value.size(), percent);
    return percent;
}

// What the two halves of one downloadSong share.
struct SongProgress {
    bool midiDone = false;
    bool mp3Done = false;
    bool errorSeen = false;
    float lastPercent = 0;
    DownloadReport completion;
    DownloadCallback callback;

    // Handles the reports both halves have in common; false when the report was something else.
    bool common(const DownloadReport& report, bool& done, const SongFile& kind, bool otherDone)
    {
        if (auto error = report.find("error"); error != report.end()) {
            if (!errorSeen) {
                errorSeen = true;
                callback({{"error", error->second}});
            }
            return true;
        }
        if (auto phase = report.find("phase"); phase != report.end() && phase->second == "ended") {
            done = true;
            completion[kind.reportName] = report.at(kind.reportName);
            completion[kind.reportPath] = report.at(kind.reportPath);
            if (otherDone)
                callback(completion);
            return true;
        }
        return false;
    }
};

} // namespace

std::string Download::pathDownloadFile()
{
    return cacheFolder("song-cache");
}
std::string Download::pathDownloadImage()
{
    return cacheFolder("picture-cache");
}

std::string Download::pictureFileName(const std::string& source)
{
    return Md5::Hash(source);
}

std::string Download::getFilenameByUrl(const std::string& url)
{
    if (url.empty())
        return "";
    const size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

std::string Download::getFullUrl(const std::string& address)
{
    const std::string scheme = schemeOf(address);
    std::string full;
    if (scheme == "http" || scheme == "https" || scheme == "file") {
        full = address;
    } else if (!scheme.empty()) {
        full.clear();
    } else if (address.find("http://") != std::string::npos ||
               address.find("https://") != std::string::npos) {
        full = address;
    } else {
        const std::string& base = LibrarySettings::Current().mediaBaseUrl;
        // The base ends in "/"; a relative address written with a leading "/" still joins with one.
        if (!base.empty() && base.back() == '/' && !address.empty() && address.front() == '/')
            full = base + address.substr(1);
        else
            full = base + address;
    }
    // Checked after the join, so "../" in a relative address cannot climb out of a file:// base.
    const std::string fullScheme = schemeOf(full);
    if ((fullScheme == "file" && !isAllowedFile(full)) || (!scheme.empty() && full.empty())) {
        platform::Log::Write("Download refused, address not allowed: " + address);
        return "";
    }
    return full;
}

void Download::downloadMidi(platform::Behaviour* host, const JSONNode& dataSong, DownloadCallback callback)
{
    downloadSongFile(host, dataSong, midiFile, std::move(callback));
}

void Download::downloadMp3(platform::Behaviour* host, const JSONNode& dataSong, DownloadCallback callback)
{
    downloadSongFile(host, dataSong, mp3File, std::move(callback));
}

void Download::downloadSong(platform::Behaviour* host, const JSONNode& dataSong, DownloadCallback callback)
{
    auto state = std::make_shared<SongProgress>();
    state->callback = std::move(callback);

    downloadMidi(host, dataSong, [state](const DownloadReport& report) {
        if (state->common(report, state->midiDone, midiFile, state->mp3Done))
            return;
        // While the MP3 is still loading, the bar follows the MP3 alone.
        if (auto percent = report.find("percent"); percent != report.end() && state->mp3Done) {
            const float value = parsePercent(percent->second);
            if (value > state->lastPercent) {
                state->lastPercent = value;
                state->callback({{"percent", percent->second}});
            }
        }
    });
    downloadMp3(host, dataSong, [state](const DownloadReport& report) {
        if (state->common(report, state->mp3Done, mp3File, state->midiDone))
            return;
        if (auto percent = report.find("percent"); percent != report.end()) {
            state->lastPercent = parsePercent(percent->second);
            state->callback({{"percent", percent->second}});
        }
    });
}

void Download::discardSongFile(const std::string& path)
{
    if (path.empty())
        return;
    std::error_code error;
    const fs::path file(path);
    const fs::file_status status = fs::symlink_status(file, error);
    if (!fs::equivalent(file.parent_path(), pathDownloadFile(), error) || error ||
        !(fs::is_regular_file(status) || fs::is_symlink(status)))
        return;
    if (fs::remove(file, error))
        platform::Log::Write("Download: " + path + " is no song file; it leaves the cache");
}

std::shared_ptr<platform::Sprite> Download::LoadSprite(const std::string& path)
{
    if (path.empty())
        return nullptr;
    std::shared_ptr<platform::Texture2D> texture = decodePicture(path);
    if (!texture)
        return nullptr;
    auto sprite = platform::Sprite::FromTexture(texture, fs::path(path).stem().string());
    sprite->x = 0;
    sprite->y = 0;
    sprite->w = static_cast<float>(texture->width);
    sprite->h = static_cast<float>(texture->height);
    return sprite;
}

bool Download::IsPicture(const std::string& path)
{
    return decodePicture(path) != nullptr;
}

void Download::downloadImage(platform::Behaviour* host, platform::Image* objImage, const std::string& url,
                             const std::string& filename)
{
    if (url.empty() || !objImage)
        return;
    // Artwork addresses in the catalogue are relative to the media host, like the song files.
    const std::string address = getFullUrl(url);
    if (address.empty())
        return;
    // Named by a digest the game makes, so no address or user record can pick the file it lands in.
    const std::string path =
        pathDownloadImage() + "/" + pictureFileName(filename.empty() ? address : filename);

    if (auto sprite = LoadSprite(path)) {
        objImage->sprite = sprite;
        return;
    }
    platform::Ref<platform::Image> image(objImage);
    auto download = std::make_shared<DownloadFile>(host);
    download->maxBytes = LibrarySettings::Current().maxPictureBytes;
    download->accept = IsPicture;
    download->run(address, path, [image, path](const DownloadReport& report) {
        auto phase = report.find("phase");
        if (phase == report.end() || phase->second != "ended" || !image)
            return;
        if (auto sprite = LoadSprite(path))
            image->sprite = sprite;
    });
}

void Download::downloadAvatar(platform::Behaviour* host, platform::Image* objImage, const JSONNode& user_info,
                              int size)
{
    if (!objImage || user_info.IsNone() || !has(user_info, "UserId"))
        return;
    const std::string sizeText = std::to_string(size);
    const std::string filename = "avatar_" + sizeText + "_" + text(user_info, "UserId") + ".png";
    std::string address;
    if (has(user_info, "Picture"))
        address = text(user_info, "Picture");
    else if (has(user_info, "Fb_Id"))
        address = LibrarySettings::Current().facebookGraphUrl + text(user_info, "Fb_Id") +
                  "/picture?width=" + sizeText + "&height=" + sizeText;
    if (!address.empty())
        downloadImage(host, objImage, address, filename);
}

} // namespace Library
