// GuardedFile: a file opened and read on a thread of its own, each call waited for with a deadline.
// A read that blocks in the kernel (a hung network mount, a FUSE file) costs its caller the
// deadline, never more: the stuck thread is left behind and the file answers no more calls.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform {

// The calls the file's thread makes. The default ones are the system's; a test gives its own to
// stand for a disk that stops answering.
struct FileCalls {
    // Opens path for reading without blocking; the descriptor and the size of a regular file, or
    // -errno (-EINVAL for what is no regular file).
    std::function<int(const std::string& path, uint64_t& size)> open;
    // pread: bytes read, 0 at the end, -errno on a failure.
    std::function<long long(int fd, void* into, size_t most, uint64_t offset)> read;
    std::function<void(int fd)> close;

    static FileCalls System();
};

class GuardedFile {
public:
    // At most this many threads stuck in the kernel are left behind at once; past it no file is
    // opened until one of them comes back, so a folder of dead files cannot pile up threads.
    static constexpr int kMostAbandoned = 8;

    // Opens a regular file within the deadline; null with a reason for the log otherwise. Once
    // *cancel turns true, a call waited for ends at once as if it had outrun the deadline, so a
    // caller that is asked to stop never waits out a stuck read.
    static std::unique_ptr<GuardedFile> Open(const std::string& path, std::chrono::milliseconds deadline,
                                             std::string& error, FileCalls calls = FileCalls::System(),
                                             const std::atomic<bool>* cancel = nullptr);
    // Ends the file's thread, or leaves it behind when it is stuck.
    ~GuardedFile();
    GuardedFile(const GuardedFile&) = delete;
    GuardedFile& operator=(const GuardedFile&) = delete;

    uint64_t size() const { return size_; }
    // Reads up to most bytes at offset: bytes read, 0 at the end, -1 on a failure or once a call
    // has outrun the deadline.
    long long ReadAt(uint64_t offset, void* into, size_t most);
    // Reads the next bytes after the last ones read.
    long long Read(void* into, size_t most);
    uint64_t position() const { return position_; }
    void Seek(uint64_t offset) { position_ = offset; }

    // A call outran the deadline: the file stopped answering.
    bool stuck() const { return stuck_; }
    // Why the last call failed, for a log line.
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

    // Threads left behind and still in the kernel, across every file.
    static int Abandoned();

private:
    struct Shared;
    GuardedFile(std::string path, std::chrono::milliseconds deadline, FileCalls calls,
                const std::atomic<bool>* cancel);
    bool ask(int kind, uint64_t offset, size_t most, long long& result);

    std::string path_;
    std::chrono::milliseconds deadline_;
    const std::atomic<bool>* cancel_;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
    bool stuck_ = false;
    std::string error_;
};

} // namespace platform
