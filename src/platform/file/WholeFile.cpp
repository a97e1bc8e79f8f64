// WholeFile: the write-and-rename of whole files and the bounded, non-blocking reader every file the
// game reads goes through.
#include "platform/file/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

// Owns one descriptor and closes it at the end of its scope, so each early return in the functions
// below releases it. A negative number from a failed open is held but not closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same number twice, and by then it could belong to another open file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

FileRead refused(FileReadStatus status, std::string reason)
{
    return FileRead{status, std::move(reason)};
}

// Serves both the string and the vector overload. The buffer is emptied first and again on a late
// failure, so it holds bytes only when the status is Ok.
template <typename Buffer> FileRead readWhole(const std::string& path, std::size_t maxBytes, Buffer& bytes)
{
    bytes.clear();
    // Without O_NONBLOCK, opening a pipe that has no writer would hang here, before fstat could
    // refuse it.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        // ENOTDIR means a parent in the path is a file, so nothing can exist below it: that counts
        // as missing too.
        if (errno == ENOENT || errno == ENOTDIR)
            return refused(FileReadStatus::Missing, "");
        return refused(FileReadStatus::Failed, std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return refused(FileReadStatus::Failed, std::strerror(errno));
    if (S_ISDIR(info.st_mode))
        return refused(FileReadStatus::NotRegular, "it is a folder");
    if (!S_ISREG(info.st_mode))
        return refused(FileReadStatus::NotRegular, "it is not a regular file");
    // Checked before the reserve, so a huge file cannot cause an allocation beyond maxBytes.
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        return refused(FileReadStatus::TooLarge, "it is larger than " + std::to_string(maxBytes) + " bytes");
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const std::string reason = std::strerror(errno);
            bytes.clear();
            return refused(FileReadStatus::Failed, reason);
        }
        // The size from fstat is only a snapshot, so the limit is checked again for each chunk.
        // With maxBytes 100 and 90 bytes held, a chunk of 20 is refused, while one of 10 still
        // fits.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            bytes.clear();
            return refused(FileReadStatus::TooLarge, "it grew past " + std::to_string(maxBytes) + " bytes");
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return FileRead{FileReadStatus::Ok, ""};
}

} // namespace

bool WriteWholeFile(const std::string& path, std::string_view bytes)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty())
        fs::create_directories(folder, error);
    // Lies beside the target, so the rename stays within one folder. Process 42 writes "a.json"
    // through "a.json.42.part"; two threads writing the same path would share that name and must
    // take turns.
    const std::string part = path + "." + std::to_string(::getpid()) + ".part";
    // Created fresh, never opened through what lies there: a link planted under the part name must
    // not lead the write into another file.
    ::unlink(part.c_str());
    bool written = false;
    {
        Descriptor fd(::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        written = fd.get() >= 0;
        // A write may take fewer bytes than offered: if 4 of 10 go out, the loop offers the other
        // 6. Empty input skips the loop and yields an empty file.
        while (written && !bytes.empty()) {
            const ssize_t put = ::write(fd.get(), bytes.data(), bytes.size());
            if (put < 0 && errno == EINTR)
                continue;
            written = put > 0;
            if (written)
                bytes.remove_prefix(static_cast<std::size_t>(put));
        }
    }
    // The rename replaces the target in one step, so a reader finds the old content or the new,
    // never a half-written file.
    if (written)
        fs::rename(part, path, error);
    if (!written || error) {
        // Only a file of our own goes; whatever refused the write (a folder under the name) stays.
        if (fs::is_regular_file(fs::symlink_status(part, error)))
            ::unlink(part.c_str());
        return false;
    }
    return true;
}

FileRead ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& bytes)
{
    return readWhole(path, maxBytes, bytes);
}

FileRead ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& bytes)
{
    return readWhole(path, maxBytes, bytes);
}

// O_APPEND puts each write at the file's current end. The file is created when absent, but its
// folder is not, and a false return may leave some of the bytes already appended.
bool AppendToFile(const std::string& path, std::string_view bytes)
{
    Descriptor fd(::open(
        path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd.get(), bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

} // namespace platform
