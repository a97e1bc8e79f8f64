// DownloadFile: the body goes into a part file beside the target and is renamed over it once the
// transfer succeeded and the caller took it, so the target never holds half a file, two downloads of
// the same file at once cannot write into each other, and a link or a pipe left in the cache under
// the target's name is replaced, never written through.
#include "Library/DownloadFile.h"

#include "Library/CoroutineHandler.h"
#include "Library/LibrarySettings.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Library {

namespace {

namespace fs = std::filesystem;

std::string partPathFor(const std::string& path)
{
    static unsigned long counter = 0;
    return path + ".part" + std::to_string(++counter);
}

void removeFile(const std::string& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
}

// The body takes the target's name. Whatever else sits there in the cache (a link, a pipe) goes
// first, so the rename replaces the entry itself; a folder is left alone and the download fails.
bool moveIntoPlace(const std::string& partPath, const std::string& target)
{
    std::error_code error;
    const fs::file_status there = fs::symlink_status(target, error);
    if (fs::is_directory(there))
        return false;
    if (fs::exists(there) && !fs::is_regular_file(there))
        fs::remove(target, error);
    fs::rename(partPath, target, error);
    return !error;
}

} // namespace

DownloadFile::DownloadFile(platform::Behaviour* host)
    : host(host), maxBytes(LibrarySettings::Current().maxDownloadBytes), hostless(host == nullptr)
{
}

std::string DownloadFile::PercentText(float percent)
{
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, percent);
    if (error != std::errc())
        return "0";
    return std::string(buffer, end);
}

platform::Behaviour* DownloadFile::routineHost() const
{
    if (hostless)
        return CoroutineHandler::instance();
    return host.get();
}

void DownloadFile::run(const std::string& url, const std::string& path_filename, DownloadCallback callback)
{
    // A screen that is already gone gets no download and no reports.
    if (platform::Behaviour* runner = routineHost())
        runner->StartCoroutine(request(url, path_filename, std::move(callback)));
}

platform::Routine DownloadFile::request(std::string url, std::string path_filename, DownloadCallback callback)
{
    // Routines start at once, so this runs while run() still holds its own reference.
    std::shared_ptr<DownloadFile> self = shared_from_this();

    const std::string partPath = partPathFor(path_filename);
    // A part file left by an earlier run under the same name is the cache's own.
    removeFile(partPath);
    auto req = std::make_shared<platform::HttpRequest>(platform::HttpRequest::Get(url));
    req->DownloadTo(partPath);
    req->SetMaxBytes(maxBytes);
    req->SetStallTimeout(LibrarySettings::Current().downloadStallSeconds);
    req->SetTimeout(LibrarySettings::Current().downloadTimeoutSeconds);

    percentDownload = 0;
    isDownload = true;
    if (platform::Behaviour* runner = routineHost())
        runner->StartCoroutine(progress(req, [callback](float percent) {
            callback({{"percent", PercentText(percent)}});
        }));

    req->Send();
    // A named wait: GCC 12 destroys a temporary awaited with its condition twice.
    platform::WaitUntil finished{[req] { return req->isDone(); }};
    co_await std::move(finished);
    isDownload = false;

    std::string error = req->error();
    if (req->isSuccess()) {
        if (accept && !accept(partPath))
            error = "refused_file";
        else if (!moveIntoPlace(partPath, path_filename))
            error = "Cannot write the file " + path_filename;
    } else if (error.empty()) {
        error = "unknown_error";
    }

    if (!error.empty()) {
        // The transfer removes its own partial file; this covers a failed rename as well.
        removeFile(partPath);
        callback({{"error", error}});
        co_return;
    }
    if (percentDownload != 100)
        callback({{"percent", "100"}});
    callback({{"phase", "ended"}});
}

platform::Routine DownloadFile::progress(std::shared_ptr<platform::HttpRequest> req,
                                         std::function<void(float)> callback)
{
    std::shared_ptr<DownloadFile> self = shared_from_this();
    while (isDownload) {
        float percent = req->progress() * 100.0f;
        if (percent < 0)
            percent = 0;
        percentDownload = percent;
        callback(percent);
        co_await platform::WaitForSeconds{0.1f};
    }
}

} // namespace Library
