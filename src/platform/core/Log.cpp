// Log: one line per call; a capture buffer lets tests read what the game wrote.
#include "platform/core/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace platform {

namespace {

// Keeps one process-wide sink state, built on first use, that all the logging calls share. A
// written line goes separately to stderr unless quieted, to the file when one is open, and to the
// capture buffer while capturing, so turning one off leaves the others working. Starting and
// stopping a capture both empty the buffer, so captured lines have to be read before the stop.
struct LogState {
    std::ofstream file;
    bool quiet = false;
    bool capturing = false;
    std::vector<std::string> captured;
};

LogState& state()
{
    static LogState s;
    return s;
}

// One call is one line whatever it carries: a value from a server or a file (an ad link, a file name)
// with a line break or a terminal escape in it cannot forge a line of its own or repaint the console.
std::string oneLine(std::string_view text)
{
    static const char* hex = "0123456789abcdef";
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else if ((byte < 0x20 && c != '\t') || byte == 0x7F)
            line += std::string("\\x") + hex[byte >> 4] + hex[byte & 0x0F];
        else
            line += c;
    }
    return line;
}

} // namespace

void Log::Write(std::string_view text)
{
    LogState& s = state();
    const std::string line = oneLine(text);
    if (!s.quiet) {
        std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
        std::cerr.put('\n');
    }
    if (s.file.is_open()) {
        s.file << line << '\n';
        s.file.flush();
    }
    if (s.capturing)
        s.captured.emplace_back(line);
}

void Log::SetFile(const std::string& path)
{
    LogState& s = state();
    if (s.file.is_open())
        s.file.close();
    if (!path.empty())
        s.file.open(path, std::ios::app);
}

void Log::SetQuiet(bool quiet) { state().quiet = quiet; }

void Log::StartCapture()
{
    state().capturing = true;
    state().captured.clear();
}

std::vector<std::string> Log::Captured() { return state().captured; }

bool Log::Contains(std::string_view fragment)
{
    for (const auto& line : state().captured)
        if (line.find(fragment) != std::string::npos)
            return true;
    return false;
}

void Log::StopCapture()
{
    state().capturing = false;
    state().captured.clear();
}

} // namespace platform
