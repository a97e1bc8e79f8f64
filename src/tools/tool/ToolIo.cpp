// File and output helpers shared by the tool's commands.
#include "Library/Crypto.h"
#include "Library/MidiFile.h"
#include "tools/tool/Commands.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace tool {

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open '" + path + "'");
    // The reader's own stream loop: whole 16 KB reads until the end.
    std::vector<uint8_t> bytes = Library::MidiFile::Reader::ReadAllBytesFromStream(in);
    if (in.bad())
        throw std::runtime_error("cannot read '" + path + "'");
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Written beside the target and renamed over it, so a failed write never leaves half a file.
    std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw std::runtime_error("cannot write '" + path + "'");
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            throw std::runtime_error("cannot write '" + path + "'");
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write '" + path + "'");
    }
}

std::vector<uint8_t> ReadMidiBytes(const std::string& path, bool encrypted)
{
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    if (!encrypted)
        return bytes;
    // The cipher has logged its own "Error: ..." line when this fails.
    std::optional<Library::Bytes> plain = Library::Crypto::DecryptToBytes(bytes);
    if (!plain || plain->empty())
        throw std::runtime_error("'" + path + "' does not decipher with the configured key");
    return std::move(*plain);
}

void PrintJson(const platform::JSONNode& node)
{
    std::cout << node.ToString() << '\n';
}

} // namespace tool
