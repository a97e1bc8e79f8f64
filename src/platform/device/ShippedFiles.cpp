// ShippedFiles: the search for the game's data folder and the settings files laid over its defaults.
#include "platform/device/ShippedFiles.h"

#include "platform/device/Device.h"
#include "platform/device/Resources.h"
#include "platform/json/Settings.h"

#include <cstdlib>
#include <filesystem>

namespace platform {

namespace fs = std::filesystem;

namespace {

// The program's own file with its symbolic links resolved (without /proc, one in the working folder).
fs::path thisExecutable()
{
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path(error) / "tambrel" : exe;
}

bool isBelowLexically(const fs::path& base, const fs::path& path)
{
    const fs::path relative = path.lexically_normal().lexically_relative(base.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

// As written and with links resolved: /proc/self/exe gives the resolved path, so a build folder
// reached through a symbolic link still knows its own programs.
bool isBelow(const fs::path& base, const fs::path& path)
{
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(base, error);
    return isBelowLexically(base, path) || (!error && isBelowLexically(resolved, path));
}

template <typename Holds> std::string firstHolding(const std::string& inside, Holds holds)
{
    for (const ShippedFiles::Place& place : ShippedFiles::Places()) {
        const fs::path candidate = fs::path(place.folder) / inside;
        std::error_code error;
        if (holds(candidate, error))
            return candidate.string();
    }
    return {};
}

// "A (TAMBREL_DATA_DIR), B (…)": every place tried, for the one error line.
std::string listPlaces()
{
    std::string list;
    for (const ShippedFiles::Place& place : ShippedFiles::Places())
        list += (list.empty() ? "" : ", ") + place.folder + " (" + place.why + ")";
    return list;
}

} // namespace

std::vector<ShippedFiles::Place> ShippedFiles::Places(const std::string& executable)
{
    const fs::path exe = executable.empty() ? thisExecutable() : fs::path(executable);
    std::vector<Place> places;
    if (const char* dataDir = std::getenv("TAMBREL_DATA_DIR"); dataDir && *dataDir)
        places.push_back({dataDir, "TAMBREL_DATA_DIR"});
    if (isBelow(TAMBREL_RECORDED_BINARY_DIR, exe))
        places.push_back({TAMBREL_RECORDED_SOURCE_DIR, "the source folder of this build"});
    places.push_back({(exe.parent_path() / ".." / "share" / "tambrel").lexically_normal().string(),
                      "installed beside the program"});
    return places;
}

std::string ShippedFiles::FindAssets()
{
    return firstHolding("assets",
                        [](const fs::path& p, std::error_code& e) { return fs::is_directory(p, e); });
}

std::string ShippedFiles::OperatorSettingsPath()
{
    return (fs::path(Device::ConfigPath()) / "tambrel.json").string();
}

bool ShippedFiles::Setup(const std::string& assetsFlag, const std::string& configFlag, std::string& error)
{
    Settings::Reset();
    std::string assets = assetsFlag;
    std::error_code code;
    if (!assets.empty() && !fs::is_directory(assets, code)) {
        error = "--assets " + assets + ": no such folder";
        return false;
    }
    if (assets.empty())
        assets = FindAssets();
    if (assets.empty()) {
        error = "no assets folder in " + listPlaces() + "; set TAMBREL_DATA_DIR or pass --assets DIR";
        return false;
    }

    const std::string defaults = firstHolding(
        "config/tambrel.json", [](const fs::path& p, std::error_code& e) { return fs::exists(p, e); });
    if (defaults.empty()) {
        error = "no config/tambrel.json in " + listPlaces() + "; set TAMBREL_DATA_DIR";
        return false;
    }
    std::vector<std::string> files{defaults};
    // The operator's file is optional; once there, a broken one stops the game like any other.
    if (const std::string mine = OperatorSettingsPath(); fs::exists(mine, code) || fs::is_symlink(mine, code))
        files.push_back(mine);
    if (!configFlag.empty())
        files.push_back(configFlag);
    if (!Settings::Load(files, error))
        return false;
    Resources::SetAssetsPath(fs::absolute(assets, code).lexically_normal().string());
    return true;
}

} // namespace platform
