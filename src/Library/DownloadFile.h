// DownloadFile: one HTTP download of a song file or picture into a file of the song or picture
// cache, with progress reports every tenth of a second; its routines run on the caller's screen
// object. Every download has a size cap, a stall limit and a time-out from the settings.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/net/Http.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Library {

// What a download tells its caller: "percent", "error", "phase" and the keys that name the files.
using DownloadReport = std::map<std::string, std::string>;
using DownloadCallback = std::function<void(const DownloadReport&)>;

// Owned by a shared_ptr (std::make_shared<DownloadFile>(host)->run(...)): its routines keep it alive
// until they end, and they end with the host.
class DownloadFile : public std::enable_shared_from_this<DownloadFile> {
public:
    // A null host runs the routines on the persistent CoroutineHandler.
    explicit DownloadFile(platform::Behaviour* host);

    void run(const std::string& url, const std::string& path_filename, DownloadCallback callback);

    platform::Routine request(std::string url, std::string path_filename, DownloadCallback callback);
    platform::Routine progress(std::shared_ptr<platform::HttpRequest> req,
                               std::function<void(float)> callback);

    float percentDownload = 0;
    bool isDownload = false;
    platform::Ref<platform::Behaviour> host;

    // The most bytes the reply may bring: the song files' cap from the settings unless the caller
    // sets a smaller one (pictures).
    long long maxBytes = 0;
    // Asked about the complete body before it takes the target's name; a refused body is deleted
    // and reported as an error, so what is not what the caller wanted is never kept.
    std::function<bool(const std::string& partPath)> accept;

    // The text a percent travels as: the shortest decimal form of the float ("0", "37.5", "100").
    static std::string PercentText(float percent);

private:
    platform::Behaviour* routineHost() const;
    bool hostless = false;
};

} // namespace Library
