// Stored: the app-data and settings files with their defaults and the start-up load, and the two
// catalogue caches that the song list and the adventure map keep between runs.
#pragma once

#include "Library/Md5.h"
#include "platform/json/JSONNode.h"

#include <string>

class Stored {
public:
    static inline const std::string filenameDataApp = Library::Md5::Hash("dataapp.dat");
    static inline const std::string filenameDataSetting = Library::Md5::Hash("datasetting.dat");
    static inline const std::string filenameDataSongs = Library::Md5::Hash("data_songs") + "dss";
    static inline const std::string filenameDataSongsAdventure =
        Library::Md5::Hash("data_songs_adventure") + "dsa";

    static inline platform::JSONNode DataApp = platform::JSONNode::NewObject();
    static inline platform::JSONNode DataSetting = platform::JSONNode::NewObject();
    static inline bool isLoad = false;

    // Start-up: the defaults, then what the files hold, written back at once; counts the launch.
    static void Load();
    // The shipped catalogue snapshots, replaced by the cached copies from the server when readable.
    static void CopyDataFiles();

    // The live node under key: a missing key reads as none, and writing through it creates the key.
    static platform::JSONNode::Slot GetDataApp(const std::string& key);
    static platform::JSONNode::Slot GetDataSetting(const std::string& key);
    // Memory only.
    static void SetDataApp(const std::string& key, const platform::JSONNode& value);
    static void SetDataSetting(const std::string& key, const platform::JSONNode& value);

    // An empty key means no key: the whole in-memory object is written. With a key, the key is set in
    // memory first and then only that key changes in the file (SaveFile).
    static void SaveDataApp(const std::string& key = "", const platform::JSONNode& value = {});
    static void SaveDataSetting(const std::string& key = "", const platform::JSONNode& value = {});
    // The keyed merge write: with a key, the file's own content with that key set is written when the
    // file is readable; otherwise (and without a key) tableData is written.
    static void SaveFile(const platform::JSONNode& tableData, const std::string& filename,
                         const std::string& key = "", const platform::JSONNode& value = {});

    // Memory only.
    static void SetDefaultDataApp();
    static void SetDefaultDataSetting();
    static void LoadDataApp();
    static void LoadDataSetting();

    // The settings' "language" text; empty when absent.
    static std::string GetLanguage();

    static void SaveDataSongs();
    static void SaveDataSongsAdventure();
};
