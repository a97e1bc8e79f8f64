// LevelDataAdventure: adventure progress over the adventure catalogue, through the progress rules it
// shares with LevelData, and the current level of the map.
#include "app/progress/LevelDataAdventure.h"

#include "app/progress/LevelData.h"
#include "app/store/Global.h"
#include "app/store/Stored.h"
#include "platform/core/Log.h"

using platform::JSONNode;

namespace {

// Each call builds a fresh Store: the file name and _data are references to the class's statics,
// so a replaced array is seen by the next call, while the catalogue is whatever Global holds at
// that moment. The methods that read or change progress hand this Store to the shared rules; the
// map's current level is kept apart from it, in the app data.
progress::Store levels()
{
    return {LevelDataAdventure::filenameDataLevel, LevelDataAdventure::_data, Global::dataLoadSongsAdventure};
}

void logLevelUnlock()
{
    platform::Log::Write("LevelUnlockAdventure " + Stored::GetDataApp("LevelUnlockAdventure").Value());
}

} // namespace

void LevelDataAdventure::Load()
{
    progress::Load(levels(), isLoad);
    logLevelUnlock();
}

void LevelDataAdventure::SaveFile(const JSONNode& data)
{
    progress::SaveFile(levels(), data);
}
int LevelDataAdventure::getIndexByIdMusic(const JSONNode& data, const std::string& IdMusic)
{
    return progress::getIndexByIdMusic(data, IdMusic);
}
JSONNode LevelDataAdventure::getDataLevel(const std::string& IdMusic)
{
    return progress::getDataLevel(levels(), IdMusic);
}
JSONNode LevelDataAdventure::getDataLoadSongs()
{
    return Global::dataLoadSongsAdventure;
}
JSONNode LevelDataAdventure::getDataSong(const std::string& IdMusic)
{
    return progress::getDataSong(levels(), IdMusic);
}
void LevelDataAdventure::Add(const JSONNode& options)
{
    progress::Add(levels(), options);
}
// True means the level is open: its record exists with a non-zero IsUnlock. checkUnlockSong asks
// something else, whether the catalogue lists the id, and needs no record.
bool LevelDataAdventure::checkLockSong(const std::string& IdMusic)
{
    return progress::checkLockSong(levels(), IdMusic);
}
bool LevelDataAdventure::checkUnlockSong(const std::string& IdMusic)
{
    return progress::checkUnlockSong(levels(), IdMusic);
}
// Stars and score are kept as separate bests: with 2 stars and 900 stored, a run of 3 stars and
// 700 leaves 3 and 900.
void LevelDataAdventure::setScoreStar(const std::string& IdMusic, int star, int score)
{
    progress::setScoreStar(levels(), IdMusic, star, score);
}
int LevelDataAdventure::getStar(const std::string& IdMusic)
{
    return progress::getStar(levels(), IdMusic);
}
int LevelDataAdventure::getScore(const std::string& IdMusic)
{
    return progress::getScore(levels(), IdMusic);
}
bool LevelDataAdventure::setIsPlay(const std::string& IdMusic)
{
    return progress::setIsPlay(levels(), IdMusic);
}
int LevelDataAdventure::isPlay(const std::string& IdMusic)
{
    return progress::isPlay(levels(), IdMusic);
}
int LevelDataAdventure::isUpdate(const std::string& IdMusic)
{
    return progress::isUpdate(levels(), IdMusic);
}
void LevelDataAdventure::setUpdated(const std::string& IdMusic)
{
    progress::setUpdated(levels(), IdMusic);
}
// Collecting takes the IsUpdate mark off each returned record in memory, so a second call straight
// after returns an empty array.
JSONNode LevelDataAdventure::getScoresToSync()
{
    return progress::getScoresToSync(levels());
}
void LevelDataAdventure::synchronization(const JSONNode& data)
{
    progress::synchronization(levels(), data);
}
void LevelDataAdventure::clearData()
{
    progress::clearData(levels());
}
// After the last level comes the first again. An id the catalogue lacks also gives the first,
// since its index of -1 plus 1 is 0.
JSONNode LevelDataAdventure::getSongNext(const std::string& IdMusic)
{
    return progress::getSongNext(levels(), IdMusic);
}

int LevelDataAdventure::getLevelUnlockLast()
{
    JSONNode level = Stored::GetDataApp("LevelUnlockAdventure");
    return level.IsNone() ? 1 : level.AsInt();
}

void LevelDataAdventure::advanceLevelUnlock(const platform::JSONNode& level, int score)
{
    const int number = level.Get("LevelAdventure").AsInt();
    // Only the level stored as current can move the map on: with 4 stored, a scored run of level 4
    // stores 5, while replaying level 2 changes nothing.
    if (score <= 0 || number < 1 || number != getLevelUnlockLast() || level.Get("isLevelLast").AsBool())
        return;
    Stored::SaveDataApp("LevelUnlockAdventure", number + 1);
    logLevelUnlock();
}

void LevelDataAdventure::setLevelUnlock()
{
    // Without records there is nothing to derive a level from, so the stored one stays.
    if (_data.Count() == 0)
        return;
    int position = 1;
    // Positions follow the order of the stored array, not LevelAdventure: scores of 900, 400 and 0
    // store 3. The break keeps later unscored records from overwriting that.
    for (const JSONNode& record : _data.Children()) {
        if (getScore(record.Get("IdMusic").Value()) <= 0) {
            Stored::SaveDataApp("LevelUnlockAdventure", position);
            break;
        }
        ++position;
    }
    logLevelUnlock();
}
