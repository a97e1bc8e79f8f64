// libFile: reads and writes the enciphered JSON files. A save goes to a temporary file beside the
// target and is renamed over it, so a crash mid-write never leaves a half-written save behind.
#include "Library/libFile.h"

#include "Library/Crypto.h"
#include "platform/device/Device.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace Library {

namespace {

bool writeWhole(const std::string& path, const Bytes& bytes)
{
    std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    // The bytes must be on the disk before the rename makes them the save.
    ok = ::fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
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
    std::ifstream in(PathOf(filename, baseDir), std::ios::binary);
    if (!in)
        return {};
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return {};
    std::string text = Crypto::Decrypt(bytes, JSON_ENCRYPT_KEY());
    if (text.empty())
        return {};
    return platform::JSONNode::Parse(text);
}

} // namespace Library
