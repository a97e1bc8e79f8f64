// Md5: the digest that names the game's files, as 32 lower-case hexadecimal digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Library {

class Md5 {
public:
    static std::string Hash(std::string_view input); // MD5 of the UTF-8 bytes of input
    // MD5 of a file's bytes, read in blocks; empty when the file cannot be read.
    static std::string HashFile(const std::string& path);
    // MD5 of what read gives until it gives 0 (see platform::Md5Reads); empty when a read failed.
    static std::string HashReads(const std::function<long long(uint8_t* into, size_t most)>& read);
};

} // namespace Library
