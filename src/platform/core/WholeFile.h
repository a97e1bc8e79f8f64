// A file written whole or not at all: the bytes go beside it under a name of this process's own
// and are renamed into place, so a reader (another game starting, the next start after a crash)
// never sees half a file, and a failed write leaves the old file as it was.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Creates the file's folder when missing; false (and nothing changed) when it cannot be written.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

} // namespace platform
