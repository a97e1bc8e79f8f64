// libFile: reads and writes the enciphered JSON files. A save goes to a temporary file beside the
// target and is renamed over it, so a crash mid-write never leaves a half-written save behind.
#include "Library/libFile.h"

#include "Library/Crypto.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/file/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace Library {

namespace {

// A save that cannot be written loses what the player just did, so it is never silent.
bool notWritten(const std::string& path, int error)
{
    platform::Log::Write("Error: cannot write " + path + ": " + std::strerror(error));
    return false;
}

bool writeWhole(const std::string& path, const Bytes& bytes)
{
    std::string temporary = path + ".tmp";
    // Made fresh: a link left under the temporary name must not lead the save into another file.
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        return notWritten(path, error);
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    // The bytes must be on the disk before the rename makes them the save.
    ok = ::fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    const int error = errno;
    std::remove(temporary.c_str());
    return notWritten(path, error);
}

using Status = libFile::FileRead::Status;

Status unreadable(const std::string& path, const char* reason)
{
    platform::Log::Write("Error: cannot read " + path + ": " + reason);
    return Status::Unreadable;
}

// Far above the largest file the game writes (a catalogue of a few megabytes): a bigger one was not
// written by the game, and reading it whole could take more memory than the device has.
constexpr std::size_t MaxFileBytes = 64 * 1024 * 1024;

// The whole file; a pipe, a device or an oversized file is unreadable, never waited on.
Status readWhole(const std::string& path, Bytes& bytes)
{
    const platform::FileRead read = platform::ReadWholeFile(path, MaxFileBytes, bytes);
    if (read.status == platform::FileReadStatus::Missing)
        return Status::Missing;
    if (read.status == platform::FileReadStatus::TooLarge)
        return unreadable(path, "it is larger than any file the game writes");
    if (!read.ok())
        return unreadable(path, read.reason.c_str());
    return Status::Ok;
}

bool sameBytes(const std::string& a, const std::string& b)
{
    Bytes first, second;
    return readWhole(a, first) == Status::Ok && readWhole(b, second) == Status::Ok && first == second;
}

} // namespace

std::string libFile::JSON_ENCRYPT_KEY()
{
    return Crypto::ENCRYPT_KEY();
}

std::string libFile::PathOf(const std::string& filename, const std::string& baseDir)
{
    return (baseDir.empty() ? platform::Device::DataPath() : baseDir) + "/" + filename;
}

bool libFile::SaveFileJson(const std::string& filename, const platform::JSONNode& data,
                           const std::string& baseDir)
{
    std::optional<Bytes> bytes = Crypto::Encrypt(data.ToString(), JSON_ENCRYPT_KEY());
    if (!bytes)
        return false;
    return writeWhole(PathOf(filename, baseDir), *bytes);
}

platform::JSONNode libFile::LoadFileJson(const std::string& filename, const std::string& baseDir)
{
    return ReadFileJson(filename, baseDir).data;
}

libFile::FileRead libFile::ReadFileJson(const std::string& filename, const std::string& baseDir)
{
    FileRead read;
    Bytes bytes;
    read.status = readWhole(PathOf(filename, baseDir), bytes);
    if (read.status != Status::Ok)
        return read;
    std::string text = Crypto::Decrypt(bytes, JSON_ENCRYPT_KEY());
    platform::JSONNode data = text.empty() ? platform::JSONNode() : platform::JSONNode::Parse(text);
    if (data.IsNone()) {
        read.status = Status::Corrupt;
        return read;
    }
    read.data = data;
    return read;
}

bool libFile::KeepBadCopy(const std::string& filename, const std::string& baseDir)
{
    namespace fs = std::filesystem;
    const std::string path = PathOf(filename, baseDir);
    std::error_code error;
    if (fs::is_regular_file(path, error) && fs::file_size(path, error) == 0 && !error)
        return true;
    constexpr int MaxCopies = 100;
    for (int i = 1; i <= MaxCopies; ++i) {
        const std::string copy = path + ".bad" + (i == 1 ? std::string() : std::to_string(i));
        if (fs::exists(fs::symlink_status(copy, error))) {
            // The same bad file met again at a later start is kept once.
            if (sameBytes(path, copy))
                return true;
            continue;
        }
        if (!fs::copy_file(path, copy, error)) {
            platform::Log::Write("Error: cannot keep a copy of " + path + ": " + error.message());
            return false;
        }
        platform::Log::Write("Error: " + path + " could not be read; its bytes are kept in " + copy);
        return true;
    }
    platform::Log::Write("Error: cannot keep a copy of " + path + ": " + std::to_string(MaxCopies) +
                         " copies are there already");
    return false;
}

} // namespace Library
