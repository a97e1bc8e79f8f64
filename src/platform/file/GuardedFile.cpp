// GuardedFile: the file's thread, which makes one call at a time for its caller, and the caller's
// side, which waits for each answer until the deadline and then leaves the thread behind.
#include "platform/file/GuardedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform {

namespace {

enum Kind { None, OpenFile, ReadFile, Quit };

// One call reads at most this much, so a caller's buffer of any size is filled in bounded steps.
constexpr size_t kMostPerCall = 1 << 20;

std::atomic<int> gAbandoned{0};
// How often a call waited for looks at its caller's cancel flag.
constexpr std::chrono::milliseconds kCancelLook{50};

std::string describe(long long rc)
{
    return std::strerror(static_cast<int>(-rc));
}

std::string spoken(std::chrono::milliseconds wait)
{
    if (wait.count() % 1000 == 0)
        return std::to_string(wait.count() / 1000) + " s";
    return std::to_string(wait.count()) + " ms";
}

} // namespace

FileCalls FileCalls::System()
{
    FileCalls calls;
    calls.open = [](const std::string& path, uint64_t& size) {
        // Without blocking: a pipe or a device put under the name opens at once and is refused.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return -errno;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return -EINVAL;
        }
        size = static_cast<uint64_t>(info.st_size);
        return fd;
    };
    calls.read = [](int fd, void* into, size_t most, uint64_t offset) -> long long {
        ssize_t got;
        do {
            got = ::pread(fd, into, most, static_cast<off_t>(offset));
        } while (got < 0 && errno == EINTR);
        return got < 0 ? -errno : got;
    };
    calls.close = [](int fd) { ::close(fd); };
    return calls;
}

// What the caller and the file's thread share; it outlives whichever of them ends first.
struct GuardedFile::Shared {
    std::mutex mutex;
    std::condition_variable asked, answered;
    FileCalls calls;
    std::string path;
    int kind = None;
    uint64_t offset = 0;
    size_t most = 0;
    std::vector<uint8_t> buffer;
    long long result = 0;
    uint64_t size = 0;
    bool done = false;
    bool abandoned = false;
    int fd = -1;

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            asked.wait(lock, [this] { return kind != None || abandoned; });
            if (abandoned || kind == Quit)
                break;
            const int call = kind;
            kind = None;
            lock.unlock();
            long long rc = 0;
            uint64_t openedSize = 0;
            if (call == OpenFile) {
                rc = calls.open(path, openedSize);
            } else {
                if (buffer.size() < most)
                    buffer.resize(most);
                rc = fd < 0 ? -EBADF : calls.read(fd, buffer.data(), most, offset);
            }
            lock.lock();
            if (call == OpenFile && rc >= 0) {
                fd = static_cast<int>(rc);
                size = openedSize;
            }
            result = rc;
            done = true;
            answered.notify_all();
        }
        if (fd >= 0)
            calls.close(fd);
        if (abandoned)
            --gAbandoned;
    }
};

GuardedFile::GuardedFile(std::string path, std::chrono::milliseconds deadline, FileCalls calls,
                         const std::atomic<bool>* cancel)
    : path_(std::move(path)), deadline_(deadline), cancel_(cancel), shared_(std::make_shared<Shared>())
{
    shared_->calls = std::move(calls);
    shared_->path = path_;
    thread_ = std::thread([shared = shared_] { shared->run(); });
}

GuardedFile::~GuardedFile()
{
    if (stuck_) {
        thread_.detach();
        return;
    }
    {
        std::lock_guard lock(shared_->mutex);
        shared_->kind = Quit;
    }
    shared_->asked.notify_all();
    thread_.join();
}

std::unique_ptr<GuardedFile> GuardedFile::Open(const std::string& path, std::chrono::milliseconds deadline,
                                               std::string& error, FileCalls calls,
                                               const std::atomic<bool>* cancel)
{
    if (gAbandoned.load() >= kMostAbandoned) {
        error = "cannot read " + path + ": " + std::to_string(kMostAbandoned) +
                " files have stopped answering and none came back";
        return nullptr;
    }
    std::unique_ptr<GuardedFile> file(new GuardedFile(path, deadline, std::move(calls), cancel));
    long long rc = 0;
    if (!file->ask(OpenFile, 0, 0, rc)) {
        error = file->error_;
        return nullptr;
    }
    if (rc < 0) {
        error = "cannot read " + path + ": " + (rc == -EINVAL ? "it is no file of its own" : describe(rc));
        return nullptr;
    }
    file->size_ = file->shared_->size;
    return file;
}

bool GuardedFile::ask(int kind, uint64_t offset, size_t most, long long& result)
{
    if (stuck_)
        return false;
    std::unique_lock lock(shared_->mutex);
    shared_->kind = kind;
    shared_->offset = offset;
    shared_->most = most;
    shared_->done = false;
    shared_->asked.notify_all();
    // Woken now and then to see the cancel flag, which nothing notifies this wait of.
    const auto until = std::chrono::steady_clock::now() + deadline_;
    bool cancelled = false;
    while (!shared_->done) {
        cancelled = cancel_ && cancel_->load();
        const auto now = std::chrono::steady_clock::now();
        if (cancelled || now >= until)
            break;
        shared_->answered.wait_for(lock,
                                   std::min<std::chrono::steady_clock::duration>(until - now, kCancelLook));
    }
    if (!shared_->done) {
        // The thread is somewhere in the kernel: it ends by itself if the call ever returns.
        shared_->abandoned = true;
        ++gAbandoned;
        shared_->asked.notify_all();
        stuck_ = true;
        error_ = cancelled ? "cannot read " + path_ + ": cancelled while a read waited"
                           : "cannot read " + path_ + ": the file stopped answering (a read waited over " +
                                 spoken(deadline_) + ")";
        return false;
    }
    result = shared_->result;
    return true;
}

long long GuardedFile::ReadAt(uint64_t offset, void* into, size_t most)
{
    long long rc = 0;
    if (!ask(ReadFile, offset, std::min(most, kMostPerCall), rc))
        return -1;
    if (rc < 0) {
        error_ = "cannot read " + path_ + ": " + describe(rc);
        return -1;
    }
    std::lock_guard lock(shared_->mutex);
    std::memcpy(into, shared_->buffer.data(), static_cast<size_t>(rc));
    return rc;
}

long long GuardedFile::Read(void* into, size_t most)
{
    const long long got = ReadAt(position_, into, most);
    if (got > 0)
        position_ += static_cast<uint64_t>(got);
    return got;
}

int GuardedFile::Abandoned()
{
    return gAbandoned.load();
}

} // namespace platform
