// Media: safe path resolution and content types.
#include "tools/services/Media.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace services {

// Maps requested names to real files below a root folder and picks their content type.
// resolveMediaPath first refuses suspicious text, then resolves both paths on disk and compares
// them, so it needs the file to exist. isInsideFolder makes the same comparison for paths that may
// not exist yet. Failures of the file system calls give none or false.
std::optional<std::filesystem::path> resolveMediaPath(const std::filesystem::path& root,
                                                      const std::string& relative)
{
    if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string::npos ||
        relative.find('\\') != std::string::npos)
        return std::nullopt;
    std::filesystem::path rel(relative);
    // Whole components are compared, so "a..b" is allowed while "x/../y" is refused even though it
    // would stay inside.
    for (const auto& part : rel)
        if (part == "..")
            return std::nullopt;

    std::error_code error;
    std::filesystem::path base = std::filesystem::canonical(root, error);
    if (error)
        return std::nullopt;
    std::filesystem::path full = std::filesystem::canonical(base / rel, error);
    if (error)
        return std::nullopt;
    // Symbolic links are resolved above, so a link that points out of the folder fails here.
    auto [baseEnd, fullAt] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    // Paths are compared by component: with base /srv/media, the file /srv/media2/a stops at
    // "media" against "media2" and is refused, where a plain text prefix would match.
    if (baseEnd != base.end())
        return std::nullopt;
    // Turns away folders, including the root itself, which "." would reach.
    if (!std::filesystem::is_regular_file(full, error))
        return std::nullopt;
    return full;
}

bool isInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path)
{
    std::error_code error;
    // The weak form resolves the part that exists and normalizes the rest, so a missing file does
    // not count as an error.
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, error);
    // An empty base would be a prefix of every path, so it has to be refused before the
    // comparison.
    if (error || base.empty())
        return false;
    const std::filesystem::path full = std::filesystem::weakly_canonical(path, error);
    if (error)
        return false;
    auto [baseEnd, fullAt] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    // The folder itself also counts as inside, since its components match to the end.
    return baseEnd == base.end();
}

std::string contentTypeFor(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    // Lower-casing makes ".MP3" match; the unsigned char parameter keeps bytes above 127 from
    // reaching tolower as negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".mid" || ext == ".midi")
        return "audio/midi";
    if (ext == ".mp3")
        return "audio/mpeg";
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".mp4")
        return "video/mp4";
    if (ext == ".json")
        return "application/json";
    if (ext == ".html")
        return "text/html; charset=utf-8";
    if (ext == ".txt")
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

} // namespace services
