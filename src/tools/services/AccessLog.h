// AccessLog: the operator's optional one line a request ("GET /path action 200 3ms"), off unless
// --access-log names stderr ("-") or a file. Lines gather in memory and are written a few times a
// second by a thread of their own, so no request waits on a write.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace services {

class AccessLog {
public:
    // where: empty for none, "-" for stderr, else a file appended to. Throws when the file cannot
    // be opened.
    explicit AccessLog(const std::string& where);
    // Writes what is still gathered.
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    bool enabled() const { return fd_ >= 0; }
    // elapsedMs < 0: the request was refused before it was routed, so it has no time of its own.
    void write(std::string_view method, std::string_view path, std::string_view action, int status,
               long long elapsedMs);
    // Writes what is gathered now, on the calling thread.
    void flush();

private:
    void run();

    int fd_ = -1;
    bool ownsFd_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string pending_;
    size_t dropped_ = 0;
    bool stopping_ = false;
    std::mutex writeMutex_; // keeps the flusher's and a caller's writes whole and in order
    std::thread thread_;
};

} // namespace services
