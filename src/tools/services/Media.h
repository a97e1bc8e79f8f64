// Media: files served from a folder by a path taken from the URL, refusing anything that would
// leave the folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace services {

// The file under root that relative names, or none when the name is absolute, climbs out (by
// ".." or a symbolic link), holds a NUL or a backslash, or is not a regular file.
std::optional<std::filesystem::path> resolveMediaPath(const std::filesystem::path& root,
                                                      const std::string& relative);

// True when path, its links resolved, lies in folder or below it.
bool isInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path);

// A Content-Type for the file's extension (MIDI, MP3, pictures, video, JSON, text).
std::string contentTypeFor(const std::filesystem::path& path);

} // namespace services
