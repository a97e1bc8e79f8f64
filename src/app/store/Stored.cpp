// Stored: the app-data and settings stores. Both are plain JSON objects in memory, saved through the
// enciphered file layer on every change that matters; nothing is written at exit.
#include "app/store/Stored.h"

#include "Library/WebService.h"
#include "Library/libFile.h"
#include "app/store/ConfigApp.h"
#include "app/store/Global.h"
#include "app/store/Language.h"
#include "platform/core/Log.h"
#include "platform/device/Resources.h"

#include <optional>
#include <set>

using platform::JSONNode;

namespace {

using FileRead = Library::libFile::FileRead;

void copyKeys(const JSONNode& from, JSONNode& into)
{
    for (const std::string& key : from.Keys())
        into.Set(key, from.Get(key));
}

// Files found unreadable at start-up: they hold what the player had, so nothing is written over them
// in this run.
std::set<std::string>& keptFiles()
{
    static std::set<std::string> files;
    return files;
}

// Reads one store file into target over its defaults; false when the file must be kept as it is.
bool loadInto(const std::string& filename, JSONNode& target)
{
    keptFiles().erase(filename);
    FileRead read = Library::libFile::ReadFileJson(filename);
    if (read.status == FileRead::Status::Unreadable) {
        keptFiles().insert(filename);
        platform::Log::Write("Error: " + filename + " is kept as it is; this run uses the defaults");
        return false;
    }
    // Only an object is store data; a corrupt file or any other value counts as no stored data, and
    // is replaced only once its bytes are kept beside it.
    if (read.data.IsObject()) {
        copyKeys(read.data, target);
        return true;
    }
    if (read.status == FileRead::Status::Missing || Library::libFile::KeepBadCopy(filename))
        return true;
    keptFiles().insert(filename);
    platform::Log::Write("Error: " + filename + " is kept as it is; this run uses the defaults");
    return false;
}

void loadCatalogue(const char* resource, const std::string& cacheFile, JSONNode& target)
{
    if (std::optional<std::string> text = platform::Resources::LoadText(resource))
        target = JSONNode::Parse(*text);
    JSONNode cached = Library::libFile::LoadFileJson(cacheFile);
    if (cached != nullptr)
        target = cached;
    if (target != nullptr)
        target["isLoad"] = false;
}

} // namespace

void Stored::Load()
{
    if (isLoad)
        return;
    isLoad = true;
    LoadDataApp();
    SaveDataApp("countPlayApp", JSONNode(DataApp.Get("countPlayApp").AsInt() + 1));
    LoadDataSetting();
    Language::SetLanguage(GetLanguage());
}

void Stored::LoadDataApp()
{
    DataApp.Set("versionCodeInstall", ConfigApp::VersionCode);
    DataApp.Set("countPlayApp", 0);
    SetDefaultDataApp();
    if (loadInto(filenameDataApp, DataApp))
        SaveDataApp();
}

void Stored::LoadDataSetting()
{
    SetDefaultDataSetting();
    if (loadInto(filenameDataSetting, DataSetting))
        SaveDataSetting();
}

void Stored::CopyDataFiles()
{
    loadCatalogue("Data/data", filenameDataSongs, Global::dataLoadSongs);
    loadCatalogue("Data/dataadventure", filenameDataSongsAdventure, Global::dataLoadSongsAdventure);
}

JSONNode::Slot Stored::GetDataApp(const std::string& key)
{
    return DataApp[key];
}
JSONNode::Slot Stored::GetDataSetting(const std::string& key)
{
    return DataSetting[key];
}

void Stored::SetDataApp(const std::string& key, const JSONNode& value)
{
    DataApp.Set(key, value);
}
void Stored::SetDataSetting(const std::string& key, const JSONNode& value)
{
    DataSetting.Set(key, value);
}

void Stored::SaveDataApp(const std::string& key, const JSONNode& value)
{
    if (!key.empty())
        DataApp.Set(key, value);
    SaveFile(DataApp, filenameDataApp, key, value);
}

void Stored::SaveDataSetting(const std::string& key, const JSONNode& value)
{
    if (!key.empty())
        DataSetting.Set(key, value);
    SaveFile(DataSetting, filenameDataSetting, key, value);
}

void Stored::SaveFile(const JSONNode& tableData, const std::string& filename, const std::string& key,
                      const JSONNode& value)
{
    if (keptFiles().count(filename))
        return;
    JSONNode data = tableData;
    if (!key.empty()) {
        FileRead onDisk = Library::libFile::ReadFileJson(filename);
        // A file that cannot be read now is left alone rather than replaced by memory alone.
        if (onDisk.status == FileRead::Status::Unreadable)
            return;
        // A readable file that holds no object cannot take a key; the in-memory object replaces it.
        if (onDisk.data.IsObject()) {
            onDisk.data.Set(key, value);
            data = onDisk.data;
        }
    }
    Library::libFile::SaveFileJson(filename, data);
}

void Stored::SetDefaultDataApp()
{
    DataApp.Set("User", JSONNode::NewObject());
    DataApp.Set("numDiamonds", 0);
    DataApp.Set("numExp", 0);
    DataApp.Set("LevelUnlockAdventure", 1);
}

void Stored::SetDefaultDataSetting()
{
    DataSetting.Set("volumeMusic", 1);
    DataSetting.Set("volumeSound", 1);
    DataSetting.Set("language", Language::SetLanguage(Library::WebService::GetLanguageCode(),
                                                      Library::WebService::GetCountryCode()));
}

std::string Stored::GetLanguage()
{
    JSONNode language = DataSetting.Get("language");
    return language.IsNone() ? std::string() : language.Value();
}

void Stored::SaveDataSongs()
{
    if (Global::dataLoadSongs != nullptr)
        Library::libFile::SaveFileJson(filenameDataSongs, Global::dataLoadSongs);
}

void Stored::SaveDataSongsAdventure()
{
    if (Global::dataLoadSongsAdventure != nullptr)
        Library::libFile::SaveFileJson(filenameDataSongsAdventure, Global::dataLoadSongsAdventure);
}
