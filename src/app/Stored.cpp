// Stored: the app-data and settings stores. Both are plain JSON objects in memory, saved through the
// enciphered file layer on every change that matters; nothing is written at exit.
#include "app/Stored.h"

#include "Library/WebService.h"
#include "Library/libFile.h"
#include "app/ConfigApp.h"
#include "app/Global.h"
#include "app/Language.h"
#include "platform/device/Resources.h"

#include <optional>

using platform::JSONNode;

namespace {

// Merges top-level keys only: a key in both takes the value of `from` whole, nested objects
// included, and a key only in `into` stays. Stored {"numDiamonds": 50} over the defaults gives 50
// diamonds and leaves LevelUnlockAdventure at 1.
void copyKeys(const JSONNode& from, JSONNode& into)
{
    for (const std::string& key : from.Keys())
        into.Set(key, from.Get(key));
}

void loadCatalogue(const char* resource, const std::string& cacheFile, JSONNode& target)
{
    if (std::optional<std::string> text = platform::Resources::LoadText(resource))
        target = JSONNode::Parse(*text);
    // A cached catalogue replaces the bundled one entirely, with no merging of songs, so it must
    // be read second.
    JSONNode cached = Library::libFile::LoadFileJson(cacheFile);
    if (cached != nullptr)
        target = cached;
    // The flag may have been saved as true with the cache, so it is cleared on each load.
    if (target != nullptr)
        target["isLoad"] = false;
}

} // namespace

void Stored::Load()
{
    // A second pass would count another play and overwrite unsaved values in memory.
    if (isLoad)
        return;
    isLoad = true;
    LoadDataApp();
    // Needs LoadDataApp first: a stored count of 4 becomes 5, and a first run goes from 0 to 1.
    SaveDataApp("countPlayApp", JSONNode(DataApp.Get("countPlayApp").AsInt() + 1));
    LoadDataSetting();
    // Filling in the default settings already switched to the device's language; this applies the
    // stored choice over it.
    Language::SetLanguage(GetLanguage());
}

void Stored::LoadDataApp()
{
    // Set before the stored keys are copied, so a version saved by an earlier run wins and the
    // value stays that of the first run.
    DataApp.Set("versionCodeInstall", ConfigApp::VersionCode);
    DataApp.Set("countPlayApp", 0);
    SetDefaultDataApp();
    JSONNode stored = Library::libFile::LoadFileJson(filenameDataApp);
    // Only an object is app data; any other readable value counts as no stored data.
    if (stored.IsObject())
        copyKeys(stored, DataApp);
    SaveDataApp();
}

void Stored::LoadDataSetting()
{
    SetDefaultDataSetting();
    JSONNode stored = Library::libFile::LoadFileJson(filenameDataSetting);
    if (stored.IsObject())
        copyKeys(stored, DataSetting);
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

// Changes memory only; a later save under another key does not carry this value into an existing
// file.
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

// With an empty key the whole table is written. With a key, only that entry changes in the file:
// after SetDataApp("numExp", 30), saving "numDiamonds" leaves the file's old numExp.
void Stored::SaveFile(const JSONNode& tableData, const std::string& filename, const std::string& key,
                      const JSONNode& value)
{
    JSONNode data = tableData;
    if (!key.empty()) {
        JSONNode onDisk = Library::libFile::LoadFileJson(filename);
        // A readable file that holds no object cannot take a key; the in-memory object replaces it.
        if (onDisk.IsObject()) {
            onDisk.Set(key, value);
            data = onDisk;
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
    DataSetting.Set("language",
                    Language::SetLanguage(Library::WebService::GetLanguageCode(), Library::WebService::GetCountryCode()));
}

std::string Stored::GetLanguage()
{
    JSONNode language = DataSetting.Get("language");
    return language.IsNone() ? std::string() : language.Value();
}

void Stored::SaveDataSongs()
{
    // A catalogue that was never loaded must not overwrite the cached file with null.
    if (Global::dataLoadSongs != nullptr)
        Library::libFile::SaveFileJson(filenameDataSongs, Global::dataLoadSongs);
}

void Stored::SaveDataSongsAdventure()
{
    if (Global::dataLoadSongsAdventure != nullptr)
        Library::libFile::SaveFileJson(filenameDataSongsAdventure, Global::dataLoadSongsAdventure);
}
