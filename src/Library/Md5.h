// Md5: the digest that names the game's files, as 32 lower-case hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

namespace Library {

class Md5 {
public:
    static std::string Hash(std::string_view input); // MD5 of the UTF-8 bytes of input
    // MD5 of a file's bytes, read in blocks; empty when the file cannot be read.
    static std::string HashFile(const std::string& path);
};

} // namespace Library
