// Log: plain lines without levels, to stderr and optionally a file; tests capture them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Log {
public:
    static void Write(std::string_view line);
    static void SetFile(const std::string& path); // empty closes it
    static void SetQuiet(bool quiet);             // stops the stderr copy (the file and capture stay)
    static void StartCapture();
    static std::vector<std::string> Captured();
    static bool Contains(std::string_view fragment);
    static void StopCapture();
};

} // namespace platform
