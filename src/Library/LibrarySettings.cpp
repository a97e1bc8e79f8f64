// LibrarySettings: the one record in force, replaced whole by whoever starts the Library.
#include "Library/LibrarySettings.h"

#include <utility>

namespace Library {

namespace {
LibrarySettings& current()
{
    static LibrarySettings settings;
    return settings;
}
} // namespace

const LibrarySettings& LibrarySettings::Current()
{
    return current();
}

void LibrarySettings::Configure(LibrarySettings settings)
{
    current() = std::move(settings);
}

} // namespace Library
