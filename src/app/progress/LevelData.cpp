// LevelData: song progress over the song catalogue, and the progress rules it shares with the
// adventure map's store.
#include "app/progress/LevelData.h"

#include "Library/libFile.h"
#include "app/mysongs/MySongs.h"
#include "app/store/Global.h"
#include "app/store/Stored.h"
#include "platform/core/Log.h"

#include <set>
#include <string_view>
#include <utility>

using platform::JSONNode;

namespace progress {

int getIndexByIdMusic(const JSONNode& data, const std::string& IdMusic)
{
    if (data.IsNone())
        return -1;
    // Comparing with a text is exact for strings and compares the JSON text of a number, so an id
    // the server sent as a number still matches its text.
    const std::string_view wanted(IdMusic);
    const int count = data.Count();
    for (int i = 0; i < count; ++i)
        if (data.At(i).Get("IdMusic") == wanted)
            return i;
    return -1;
}

// Progress files found unreadable at start-up hold the player's stars and scores: nothing is written
// over them in this run, and the run keeps its progress in memory.
std::set<std::string>& keptFiles()
{
    static std::set<std::string> files;
    return files;
}

void Load(const Store& store, bool& isLoad)
{
    if (isLoad)
        return;
    isLoad = true;
    keptFiles().erase(store.filename);
    Library::libFile::FileRead read = Library::libFile::ReadFileJson(store.filename);
    if (read.status == Library::libFile::FileRead::Status::Unreadable) {
        keptFiles().insert(store.filename);
        platform::Log::Write("Error: " + store.filename +
                             " is kept as it is; this run keeps its progress in memory");
        return;
    }
    // The progress file holds an array; anything else is treated like a missing file, and is replaced
    // only once its bytes are kept beside it.
    if (read.data.IsArray()) {
        store.data = read.data;
        return;
    }
    if (read.status != Library::libFile::FileRead::Status::Missing &&
        !Library::libFile::KeepBadCopy(store.filename)) {
        keptFiles().insert(store.filename);
        platform::Log::Write("Error: " + store.filename +
                             " is kept as it is; this run keeps its progress in memory");
    }
}

void SaveFile(const Store& store, const JSONNode& data)
{
    if (keptFiles().count(store.filename))
        return;
    Library::libFile::SaveFileJson(store.filename, data.IsNone() ? store.data : data);
}

JSONNode catalogueSongs(const Store& store)
{
    if (store.catalogue.IsNone())
        return {};
    return store.catalogue.Get("data");
}

JSONNode getDataLevel(const Store& store, const std::string& IdMusic)
{
    int index = getIndexByIdMusic(store.data, IdMusic);
    return index < 0 ? JSONNode() : store.data.At(index);
}

JSONNode getDataSong(const Store& store, const std::string& IdMusic)
{
    JSONNode songs = catalogueSongs(store);
    int index = getIndexByIdMusic(songs, IdMusic);
    return index < 0 ? JSONNode() : songs.At(index);
}

void Add(const Store& store, const JSONNode& given)
{
    JSONNode options = given.IsNone() ? JSONNode::NewObject() : given;
    if (options.Get("IdMusic").IsNone())
        return;
    std::string IdMusic = options.Get("IdMusic").Value();
    auto number = [&](const char* key, int fallback) {
        JSONNode value = options.Get(key);
        return value.IsNone() ? fallback : value.AsInt();
    };
    int IsViewVideo = 0;
    if (!options.Get("IsViewVideo").IsNone()) {
        IsViewVideo = options.Get("IsViewVideo").AsInt();
    } else {
        JSONNode song = getDataSong(store, IdMusic);
        IsViewVideo = !song.IsNone() && song.Get("isReward").AsInt() == 1 ? 1 : 0;
    }

    JSONNode record = JSONNode::NewObject();
    record.Add("IdMusic", IdMusic);
    record.Add("IsUnlock", number("IsUnlock", 0));
    record.Add("IsPlay", number("IsPlay", 0));
    record.Add("IsUpdate", 1);
    record.Add("IsViewVideo", IsViewVideo);
    record.Add("star", number("star", 0));
    record.Add("score", number("score", 0));
    record.Add("scorecomplete", number("scorecomplete", 0));
    record.Add("level", number("level", 1));
    store.data.Add(record);
    SaveFile(store, {});
}

bool checkLockSong(const Store& store, const std::string& IdMusic)
{
    JSONNode record = getDataLevel(store, IdMusic);
    return !record.IsNone() && record.Get("IsUnlock").AsDouble() != 0;
}

bool checkUnlockSong(const Store& store, const std::string& IdMusic)
{
    JSONNode songs = catalogueSongs(store);
    return !songs.IsNone() && getIndexByIdMusic(songs, IdMusic) >= 0;
}

void setScoreStar(const Store& store, const std::string& IdMusic, int star, int score)
{
    int index = getIndexByIdMusic(store.data, IdMusic);
    if (index < 0) {
        JSONNode options = JSONNode::NewObject();
        options.Add("IdMusic", IdMusic);
        options.Add("IsUnlock", checkUnlockSong(store, IdMusic) ? 1 : 0);
        options.Add("star", star);
        options.Add("score", score);
        Add(store, options);
        return;
    }
    JSONNode record = store.data.At(index);
    // Star count and score are bests each on its own: a run may raise one and not the other.
    const std::pair<const char*, int> bests[] = {{"star", star}, {"score", score}};
    for (auto [key, value] : bests) {
        JSONNode current = record.Get(key);
        if (current.IsNone() || current.AsInt() < value) {
            record.Set(key, value);
            record.Set("IsUpdate", 1);
        }
    }
    SaveFile(store, {});
}

int getStar(const Store& store, const std::string& IdMusic)
{
    return getDataLevel(store, IdMusic).Get("star").AsInt();
}

int getScore(const Store& store, const std::string& IdMusic)
{
    return getDataLevel(store, IdMusic).Get("score").AsInt();
}

bool setIsPlay(const Store& store, const std::string& IdMusic)
{
    if (!checkUnlockSong(store, IdMusic) || getDataSong(store, IdMusic).IsNone())
        return false;
    int index = getIndexByIdMusic(store.data, IdMusic);
    if (index < 0) {
        JSONNode options = JSONNode::NewObject();
        options.Add("IdMusic", IdMusic);
        options.Add("IsPlay", 1);
        options.Add("IsUnlock", 1);
        Add(store, options);
        return true;
    }
    JSONNode record = store.data.At(index);
    record.Set("IsUpdate", 1);
    record.Set("IsUnlock", 1);
    // The counter only counts once the song has a score; until then every start reads 1.
    int plays = 1;
    if (getScore(store, IdMusic) > 0 && !record.Get("IsPlay").IsNone())
        plays = record.Get("IsPlay").AsInt() + 1;
    record.Set("IsPlay", plays);
    SaveFile(store, {});
    return true;
}

int isPlay(const Store& store, const std::string& IdMusic)
{
    return getDataLevel(store, IdMusic).Get("IsPlay").AsInt();
}

int isUpdate(const Store& store, const std::string& IdMusic)
{
    return getDataLevel(store, IdMusic).Get("IsUpdate").AsInt();
}

void setUpdated(const Store& store, const std::string& IdMusic)
{
    JSONNode record = getDataLevel(store, IdMusic);
    if (record.IsNone())
        return;
    record.Set("IsUpdate", JSONNode());
    SaveFile(store, {});
}

JSONNode getScoresToSync(const Store& store)
{
    JSONNode changed = JSONNode::NewArray();
    for (JSONNode record : store.data.Children()) {
        JSONNode mark = record.Get("IsUpdate");
        // "Exactly 1": the mark's text read as a number; "1", 1 and "1.0" count, 2 and "1.5" do not.
        if (!mark.IsNone() && mark.AsDouble() == 1) {
            record.Set("IsUpdate", JSONNode());
            changed.Add(record);
        }
    }
    return changed;
}

void synchronization(const Store& store, const JSONNode& data)
{
    // Anything but an array would leave the store unable to take a record; it empties it instead.
    store.data = data.IsArray() ? data : JSONNode::NewArray();
    SaveFile(store, store.data);
}

void clearData(const Store& store)
{
    store.data = JSONNode::NewArray();
    SaveFile(store, store.data);
}

JSONNode getSongNext(const Store& store, const std::string& IdMusic)
{
    JSONNode songs = catalogueSongs(store);
    if (songs.IsNone())
        return {};
    int next = getIndexByIdMusic(songs, IdMusic) + 1;
    return next < songs.Count() ? songs.At(next) : songs.At(0);
}

} // namespace progress

namespace {

progress::Store songs()
{
    return {LevelData::filenameDataLevel, LevelData::_data, Global::dataLoadSongs};
}

// The player's own songs keep their progress by the same rules in a store of their own.
progress::Store mySongs()
{
    return {MySongs::filenameDataLevel, MySongs::_data, MySongs::Catalogue()};
}

progress::Store storeOf(const std::string& IdMusic)
{
    return MySongs::IsMySong(IdMusic) ? mySongs() : songs();
}

} // namespace

void LevelData::Load()
{
    progress::Load(songs(), isLoad);
    progress::Load(mySongs(), MySongs::isLoad);
}
void LevelData::SaveFile(const JSONNode& data)
{
    progress::SaveFile(songs(), data);
}
int LevelData::getIndexByIdMusic(const JSONNode& data, const std::string& IdMusic)
{
    return progress::getIndexByIdMusic(data, IdMusic);
}
JSONNode LevelData::getDataLevel(const std::string& IdMusic)
{
    return progress::getDataLevel(storeOf(IdMusic), IdMusic);
}
JSONNode LevelData::getDataLoadSongs()
{
    return Global::dataLoadSongs;
}
JSONNode LevelData::getDataSong(const std::string& IdMusic)
{
    return progress::getDataSong(storeOf(IdMusic), IdMusic);
}

JSONNode LevelData::getSongPlayLast(const std::string& _IdMusic)
{
    std::string IdMusic = _IdMusic;
    if (IdMusic.empty()) {
        JSONNode last = Stored::GetDataApp("IdMusicPlayLast");
        if (last.IsNone()) {
            JSONNode all = progress::catalogueSongs(songs());
            return all.Count() > 0 ? all.At(0) : JSONNode();
        }
        IdMusic = last.Value();
    }
    // An id the catalogue no longer has gives none; the menu music then picks nothing.
    return getDataSong(IdMusic);
}

void LevelData::Add(const JSONNode& options)
{
    progress::Add(storeOf(options.Get("IdMusic").Value()), options);
}
bool LevelData::checkLockSong(const std::string& IdMusic)
{
    return progress::checkLockSong(storeOf(IdMusic), IdMusic);
}
bool LevelData::checkUnlockSong(const std::string& IdMusic)
{
    return progress::checkUnlockSong(storeOf(IdMusic), IdMusic);
}
void LevelData::setScoreStar(const std::string& IdMusic, int star, int score)
{
    progress::setScoreStar(storeOf(IdMusic), IdMusic, star, score);
}
int LevelData::getStar(const std::string& IdMusic)
{
    return progress::getStar(storeOf(IdMusic), IdMusic);
}
int LevelData::getScore(const std::string& IdMusic)
{
    return progress::getScore(storeOf(IdMusic), IdMusic);
}
int LevelData::totalStar()
{
    int total = 0;
    for (const JSONNode& record : _data.Children())
        total += record.Get("star").AsInt();
    return total;
}
bool LevelData::setIsPlay(const std::string& IdMusic)
{
    return progress::setIsPlay(storeOf(IdMusic), IdMusic);
}
int LevelData::isPlay(const std::string& IdMusic)
{
    return progress::isPlay(storeOf(IdMusic), IdMusic);
}
int LevelData::isUpdate(const std::string& IdMusic)
{
    return progress::isUpdate(storeOf(IdMusic), IdMusic);
}
void LevelData::setUpdated(const std::string& IdMusic)
{
    progress::setUpdated(storeOf(IdMusic), IdMusic);
}
JSONNode LevelData::getScoresToSync()
{
    return progress::getScoresToSync(songs());
}
void LevelData::synchronization(const JSONNode& data)
{
    progress::synchronization(songs(), data);
}
void LevelData::clearData()
{
    progress::clearData(songs());
}
JSONNode LevelData::getSongNext(const std::string& IdMusic)
{
    if (!MySongs::IsMySong(IdMusic))
        return progress::getSongNext(songs(), IdMusic);
    // Next follows the song list: the player's songs, then the catalogue from its first song.
    const JSONNode own = progress::catalogueSongs(mySongs());
    const int next = progress::getIndexByIdMusic(own, IdMusic) + 1;
    if (next > 0 && next < own.Count())
        return own.At(next);
    const JSONNode catalogue = progress::catalogueSongs(songs());
    if (catalogue.Count() > 0)
        return catalogue.At(0);
    return own.Count() > 0 ? own.At(0) : JSONNode();
}
