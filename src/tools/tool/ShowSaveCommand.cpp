// show-save: deciphers the files the game keeps in a data folder and prints them by role, so an
// operator can see a player's progress, settings and caches without the game.
#include "Library/Crypto.h"
#include "Library/Md5.h"
#include "Library/libFile.h"
#include "app/mysongs/MySongs.h"
#include "app/progress/LevelData.h"
#include "app/progress/LevelDataAdventure.h"
#include "app/store/Stored.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "tools/tool/Commands.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;
using platform::JSONNode;

namespace tool {
namespace {

// One row of the table that drives the report: name becomes the key of the file's entry, and file
// is a bare file name that describe joins to the folder and ShowSave compares with what the folder
// holds.
struct Role {
    const char* name;
    std::string file;
    bool plainText; // the device id is the one file the game keeps unciphered
};

// The table is built on each call, so the file names held by other classes are read when the
// command runs and not during static initialisation. A file with no row here is still listed, but
// under "unknown" and without its content.
std::vector<Role> knownFiles()
{
    return {
        {"app data", Stored::filenameDataApp, false},
        {"settings", Stored::filenameDataSetting, false},
        {"song catalogue cache", Stored::filenameDataSongs, false},
        {"adventure catalogue cache", Stored::filenameDataSongsAdventure, false},
        {"song progress", LevelData::filenameDataLevel, false},
        {"adventure progress", LevelDataAdventure::filenameDataLevel, false},
        {"my songs progress", MySongs::filenameDataLevel, false},
        {"my songs index", MySongs::filenameIndex, false},
        {"data state", Library::Md5::Hash("datastate.dat"), false},
        {"device id", "deviceid", true},
    };
}

std::string readAll(const fs::path& path)
{
    // Binary mode, because ciphertext has to reach the cipher byte for byte.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot be read");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The entry of one known file: its deciphered content, or why there is none.
JSONNode describe(const fs::path& folder, const Role& role)
{
    JSONNode entry = JSONNode::NewObject();
    entry.Add("file", role.file);
    fs::path path = folder / role.file;
    // With the error code the check returns false instead of throwing, so a path that cannot be
    // queried, or a folder of that name, is also reported as missing.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        entry.Add("error", "missing");
        return entry;
    }
    // A failure in here ends up in this entry's "error", so one bad file does not cost the
    // operator the rest of the report.
    try {
        std::string bytes = readAll(path);
        if (role.plainText) {
            entry.Add("content", bytes);
            return entry;
        }
        // Decrypt signals failure only by an empty result, so the log is captured around it to
        // learn the reason. The lines are copied out before the capture stops.
        platform::Log::StartCapture();
        std::string text = Library::Crypto::Decrypt(Library::Bytes(bytes.begin(), bytes.end()),
                                                    Library::libFile::JSON_ENCRYPT_KEY());
        std::vector<std::string> logged = platform::Log::Captured();
        platform::Log::StopCapture();
        // Empty text counts as a failure, and the last captured line, if there is one, goes in
        // brackets: a last line "x" gives "cannot be deciphered (x)".
        if (text.empty()) {
            entry.Add("error", "cannot be deciphered" + (logged.empty() ? "" : " (" + logged.back() + ")"));
            return entry;
        }
        JSONNode content = JSONNode::Parse(text);
        if (content.IsNone())
            entry.Add("error", "deciphers to text that is no JSON object or array");
        else
            entry.Add("content", content);
    } catch (const std::exception& e) {
        entry.Add("error", e.what());
    }
    return entry;
}

} // namespace

int ShowSave(Options& options)
{
    std::string folder;
    // Positional treats its argument as required, so catching its UsageError is what makes DIR
    // optional.
    try {
        folder = options.Positional("DIR");
    } catch (const UsageError&) {
        folder = platform::Device::DataPath();
    }
    // Called after both ways of choosing the folder, so a leftover argument still fails when DIR
    // was given.
    options.Done();
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw std::runtime_error("'" + folder + "' is not a folder");

    JSONNode report = JSONNode::NewObject();
    // Every name in the table goes in, whether or not the file exists: the scan below needs it to
    // recognise the unfinished save of a file that was never completed.
    std::set<std::string> known;
    for (const Role& role : knownFiles()) {
        report.Add(role.name, describe(folder, role));
        known.insert(role.file);
    }

    std::vector<std::string> others;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && !known.count(entry.path().filename().string()))
            others.push_back(entry.path().filename().string());
    // A directory iterator yields names in no fixed order; sorting keeps the output the same from
    // run to run.
    std::sort(others.begin(), others.end());
    JSONNode unknown = JSONNode::NewArray();
    for (const std::string& name : others) {
        JSONNode entry = JSONNode::NewObject();
        entry.Add("file", name);
        // The length test comes first because size() - 4 would wrap round on a shorter name.
        // "deviceid.tmp" leaves "deviceid", which is known, so it is an unfinished save;
        // "notes.tmp" is merely a file the game does not keep.
        bool unfinished = name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0 &&
                          known.count(name.substr(0, name.size() - 4));
        entry.Add("error",
                  unfinished ? "an unfinished save, never read by the game" : "not a file the game keeps");
        unknown.Add(entry);
    }
    report.Add("unknown", unknown);
    PrintJson(report);
    // The status is 0 even when entries carry errors: it says that the report was printed, not
    // that each file could be read.
    return 0;
}

} // namespace tool
