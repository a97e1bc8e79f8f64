// LevelData: the player's progress on the songs of the song list (best stars and score, a play
// counter, a mark for changes the server has not seen), kept in an enciphered array file, plus the
// catalogue questions the screens ask (a song by id, the last song played, the song after a song).
#pragma once

#include "Library/Md5.h"
#include "platform/json/JSONNode.h"

#include <string>

class LevelData {
public:
    static inline const std::string filenameDataLevel = Library::Md5::Hash("datalevel.dat");
    static inline platform::JSONNode _data = platform::JSONNode::NewArray();
    static inline bool isLoad = false;

    static void Load();
    // Writes data, or _data when data is none.
    static void SaveFile(const platform::JSONNode& data = {});
    // The first index whose "IdMusic" text equals IdMusic exactly; -1 when none does or data is none.
    static int getIndexByIdMusic(const platform::JSONNode& data, const std::string& IdMusic);
    static platform::JSONNode getDataLevel(const std::string& IdMusic);
    static platform::JSONNode getDataLoadSongs();
    static platform::JSONNode getDataSong(const std::string& IdMusic);
    // An empty _IdMusic means the app data's "IdMusicPlayLast".
    static platform::JSONNode getSongPlayLast(const std::string& _IdMusic = "");
    static void Add(const platform::JSONNode& options);
    static bool checkLockSong(const std::string& IdMusic);
    static bool checkUnlockSong(const std::string& IdMusic);
    static void setScoreStar(const std::string& IdMusic, int star, int score);
    static int getStar(const std::string& IdMusic);
    static int getScore(const std::string& IdMusic);
    // The stars of every stored song added up (the menu header's count).
    static int totalStar();
    static bool setIsPlay(const std::string& IdMusic);
    static int isPlay(const std::string& IdMusic);
    static int isUpdate(const std::string& IdMusic);
    static void setUpdated(const std::string& IdMusic);
    static platform::JSONNode getScoresToSync();
    static void synchronization(const platform::JSONNode& data);
    static void clearData();
    static platform::JSONNode getSongNext(const std::string& IdMusic);
};

// The progress rules that the song list and the adventure map share. Each store hands over its file,
// its live array and its catalogue; LevelData and LevelDataAdventure are thin doors onto these.
namespace progress {

struct Store {
    const std::string& filename;
    platform::JSONNode& data;     // the store's _data itself, so a replacement is seen by the store
    platform::JSONNode catalogue; // the store's catalogue object (none when there is none)
};

int getIndexByIdMusic(const platform::JSONNode& data, const std::string& IdMusic);
void Load(const Store& store, bool& isLoad);
void SaveFile(const Store& store, const platform::JSONNode& data);
platform::JSONNode catalogueSongs(const Store& store); // the catalogue's "data" array, none when absent
platform::JSONNode getDataLevel(const Store& store, const std::string& IdMusic);
platform::JSONNode getDataSong(const Store& store, const std::string& IdMusic);
void Add(const Store& store, const platform::JSONNode& options);
bool checkLockSong(const Store& store, const std::string& IdMusic);
bool checkUnlockSong(const Store& store, const std::string& IdMusic);
void setScoreStar(const Store& store, const std::string& IdMusic, int star, int score);
int getStar(const Store& store, const std::string& IdMusic);
int getScore(const Store& store, const std::string& IdMusic);
bool setIsPlay(const Store& store, const std::string& IdMusic);
int isPlay(const Store& store, const std::string& IdMusic);
int isUpdate(const Store& store, const std::string& IdMusic);
void setUpdated(const Store& store, const std::string& IdMusic);
platform::JSONNode getScoresToSync(const Store& store);
void synchronization(const Store& store, const platform::JSONNode& data);
void clearData(const Store& store);
platform::JSONNode getSongNext(const Store& store, const std::string& IdMusic);

} // namespace progress
