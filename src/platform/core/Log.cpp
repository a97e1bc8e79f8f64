// Log: one line per call; a capture buffer lets tests read what the game wrote.
#include "platform/core/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>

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

} // namespace

void Log::Write(std::string_view line)
{
    LogState& s = state();
    if (!s.quiet) {
        std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
        std::cerr.put('\n');
    }
    if (s.file.is_open()) {
        s.file << line << '\n';
        // Flushing each line hands it to the operating system, so it outlives a later crash of the
        // process.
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
