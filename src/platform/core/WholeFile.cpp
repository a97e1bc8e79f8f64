/*
 * Writes the bytes to a temporary file in the target's own folder and renames it over the target
 * only once they are flushed.
 */
#include "platform/core/WholeFile.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace platform {

bool WriteWholeFile(const std::string& path, std::string_view bytes)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty())
        fs::create_directories(folder, error);
    // A folder that could not be made shows up as a failed open below.
    const std::string part = path + "." + std::to_string(::getpid()) + ".part";
    {
        // This scope closes the stream before the rename.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            out.close();
            fs::remove(part, error);
            return false;
        }
    }
    fs::rename(part, path, error);
    if (error) {
        std::error_code ignored;
        fs::remove(part, ignored);
        return false;
    }
    return true;
}

} // namespace platform
