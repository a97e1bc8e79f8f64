// AccessLog: gathering the lines and writing them out.
#include "tools/services/AccessLog.h"

#include "tools/services/LogText.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace services {

namespace {

// Written out this often, or sooner once this much has gathered.
constexpr auto kFlushEvery = std::chrono::milliseconds(200);
constexpr size_t kFlushAt = 64 * 1024;
// Past this a stalled disk costs lines, not memory; the loss is said in the log.
constexpr size_t kMostPending = 8 * 1024 * 1024;

void writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        done += static_cast<size_t>(wrote);
    }
}

} // namespace

AccessLog::AccessLog(const std::string& where)
{
    if (where.empty())
        return;
    if (where == "-") {
        fd_ = STDERR_FILENO;
    } else {
        fd_ = ::open(where.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
        if (fd_ < 0)
            throw std::runtime_error("cannot open the access log " + where + ": " + std::strerror(errno));
        ownsFd_ = true;
    }
    thread_ = std::thread([this] { run(); });
}

AccessLog::~AccessLog()
{
    if (!enabled())
        return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    flush();
    if (ownsFd_)
        ::close(fd_);
}

void AccessLog::write(std::string_view method, std::string_view path, std::string_view action, int status,
                      long long elapsedMs)
{
    if (!enabled())
        return;
    // The path carries no query, so no value the game sent is written out; method and path are
    // escaped as any outside text, the action already was.
    const std::string shownMethod = printable(method);
    const std::string shownPath = printable(path);
    char tail[48];
    if (elapsedMs >= 0)
        std::snprintf(tail, sizeof tail, " %d %lldms\n", status, elapsedMs);
    else
        std::snprintf(tail, sizeof tail, " %d -\n", status);
    bool full;
    {
        std::lock_guard lock(mutex_);
        if (pending_.size() > kMostPending) {
            ++dropped_;
            return;
        }
        pending_.append(shownMethod).append(" ").append(shownPath).append(" ").append(action).append(tail);
        full = pending_.size() >= kFlushAt;
    }
    if (full)
        wake_.notify_one();
}

void AccessLog::flush()
{
    std::lock_guard writing(writeMutex_);
    std::string out;
    {
        std::lock_guard lock(mutex_);
        out.swap(pending_);
        if (dropped_ > 0) {
            out += "access log: " + std::to_string(dropped_) + " lines dropped, the log could not keep up\n";
            dropped_ = 0;
        }
    }
    writeAll(fd_, out);
}

void AccessLog::run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, kFlushEvery, [this] { return stopping_ || pending_.size() >= kFlushAt; });
        if (pending_.empty() && dropped_ == 0)
            continue;
        lock.unlock();
        flush();
        lock.lock();
    }
}

} // namespace services
