// Whole files: written beside and renamed into place, so a reader never sees half a file; read only
// when they are regular files of a bounded size, opened without blocking, so a pipe, a device or a
// huge file in the data folder can neither hang the game nor fill its memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Creates the file's folder when missing; false (and nothing changed) when it cannot be written.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

enum class FileReadStatus {
    Ok,
    Missing,    // no such file
    NotRegular, // a folder, a pipe, a device or a socket: never read
    TooLarge,   // larger than the reader's cap
    Failed,     // exists but cannot be opened or read
};

struct FileRead {
    FileReadStatus status = FileReadStatus::Missing;
    std::string reason; // why it was not read, for a log line; empty when Ok or Missing
    bool ok() const { return status == FileReadStatus::Ok; }
};

// The whole regular file at path, at most maxBytes long. Opened with O_NONBLOCK and checked with
// fstat before a byte is read; a file that grows past the cap while it is read is refused as well.
FileRead ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& bytes);
FileRead ReadWholeFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& bytes);

// Appends bytes to a regular file (created when missing) without following a link or waiting on a
// pipe; false when the file is anything else or cannot be written.
bool AppendToFile(const std::string& path, std::string_view bytes);

} // namespace platform
