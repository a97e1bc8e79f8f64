// LevelDataAdventure: the player's progress on the levels of the adventure map, with the same records
// and rules as the song list's progress over the adventure catalogue, and the level the map marks as
// current (app data "LevelUnlockAdventure").
#pragma once

#include "Library/Md5.h"
#include "platform/json/JSONNode.h"

#include <string>

class LevelDataAdventure {
public:
    static inline const std::string filenameDataLevel = Library::Md5::Hash("dataleveladventure.dat");
    static inline platform::JSONNode _data = platform::JSONNode::NewArray();
    static inline bool isLoad = false;

    // Reads the file once per process; every call logs "LevelUnlockAdventure <stored value>".
    static void Load();
    static void SaveFile(const platform::JSONNode& data = {});
    static int getIndexByIdMusic(const platform::JSONNode& data, const std::string& IdMusic);
    static platform::JSONNode getDataLevel(const std::string& IdMusic);
    static platform::JSONNode getDataLoadSongs();
    static platform::JSONNode getDataSong(const std::string& IdMusic);
    static void Add(const platform::JSONNode& options);
    static bool checkLockSong(const std::string& IdMusic);
    static bool checkUnlockSong(const std::string& IdMusic);
    static void setScoreStar(const std::string& IdMusic, int star, int score);
    static int getStar(const std::string& IdMusic);
    static int getScore(const std::string& IdMusic);
    static bool setIsPlay(const std::string& IdMusic);
    static int isPlay(const std::string& IdMusic);
    static int isUpdate(const std::string& IdMusic);
    static void setUpdated(const std::string& IdMusic);
    static platform::JSONNode getScoresToSync();
    static void synchronization(const platform::JSONNode& data);
    static void clearData();
    static platform::JSONNode getSongNext(const std::string& IdMusic);

    // The stored "LevelUnlockAdventure", 1 when absent.
    static int getLevelUnlockLast();
    // After a sign-in: the current level is the position (from 1) of the first record without a
    // score; when every record has one, the stored level stays.
    static void setLevelUnlock();
    // After a run of an adventure level: finishing the current level with a score moves the map's
    // current level on to the next one (not past the last), so a guest climbs the map too.
    static void advanceLevelUnlock(const platform::JSONNode& level, int score);
};
