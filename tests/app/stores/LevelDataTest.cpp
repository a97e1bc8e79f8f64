// LevelData: records made by finished runs and starts, best values, the server sync marks and the
// catalogue questions (next song, last song).
#include "StoreFixture.h"

#include "app/progress/LevelData.h"
#include "app/store/Global.h"
#include "app/store/Stored.h"

#include <functional>

using platform::JSONNode;

namespace {

// Tests the list of song records that LevelData keeps in memory and writes to one encrypted JSON
// file. Starts and finished runs create or update a record, synchronization replaces the whole
// list, and getScoresToSync hands out the records marked with IsUpdate. The catalogue in Global
// decides which songs can be started and which comes next, so the fixture sets up three songs.
// Many tests compare memory with the file, because some calls change only memory. The list and its
// isLoad flag are static, so a fresh start has to be imitated by resetting them.
class LevelDataTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        Global::dataLoadSongs = JSONNode::Parse(
            R"({"data":[{"IdMusic":"1","isReward":"0"},{"IdMusic":"2","isReward":"1"},{"IdMusic":"3"}]})");
    }
    // Reads the file again on each call, so a check through it sees what was saved and not what is
    // in memory.
    JSONNode fileRecords() const { return readFile(LevelData::filenameDataLevel); }
};

} // namespace

TEST_F(LevelDataTest, FirstFinishMakesAChangedRecord)
{
    struct Case {
        const char* name;
        bool startedFirst;
        const char* expected;
    };
    // The two results differ only in IsPlay: finishing alone leaves it at 0, while a start
    // beforehand makes it 1.
    for (const Case& c : std::vector<Case>{
             {"finished only", false,
              R"([{"IdMusic":"1","IsUnlock":1,"IsPlay":0,"IsUpdate":1,"IsViewVideo":0,"star":2,"score":1500,)"
              R"("scorecomplete":0,"level":1}])"},
             {"started first", true,
              R"([{"IdMusic":"1","IsUnlock":1,"IsPlay":1,"IsUpdate":1,"IsViewVideo":0,"star":2,"score":1500,)"
              R"("scorecomplete":0,"level":1}])"},
         }) {
        SCOPED_TRACE(c.name);
        // Empties the static list, or the second case would find the first one's record.
        LevelData::clearData();
        if (c.startedFirst)
            EXPECT_TRUE(LevelData::setIsPlay("1"));
        LevelData::setScoreStar("1", 2, 1500);
        EXPECT_EQ(LevelData::_data.ToString(), c.expected);
        EXPECT_EQ(fileRecords().ToString(), c.expected);
    }
}

TEST_F(LevelDataTest, BestStarAndScoreAreKeptEachOnItsOwn)
{
    struct Run {
        int star, score;
        int expectedStar, expectedScore;
    };
    LevelData::setScoreStar("2", 2, 1500);
    EXPECT_EQ(LevelData::getDataLevel("2").Get("IsViewVideo").AsInt(), 1); // the catalogue's isReward
    // The runs follow on from 2 stars and 1500. One star with 2000 raises only the score, the same
    // 2000 again beats nothing, and three stars with 100 raise only the stars.
    for (const Run& r : std::vector<Run>{{1, 2000, 2, 2000}, {2, 2000, 2, 2000}, {3, 100, 3, 2000}}) {
        SCOPED_TRACE(testing::Message() << r.star << " stars, " << r.score);
        // Blanks the mark left by the previous run, so a mark seen afterwards was set by this one.
        LevelData::_data.At(0).Set("IsUpdate", JSONNode());
        // Removed so that finding the file again shows this run wrote it, even when nothing was
        // beaten.
        std::filesystem::remove(dataFile(LevelData::filenameDataLevel));
        LevelData::setScoreStar("2", r.star, r.score);
        EXPECT_EQ(LevelData::getStar("2"), r.expectedStar);
        EXPECT_EQ(LevelData::getScore("2"), r.expectedScore);
        // A run that beats nothing leaves the mark as it was, and the file is written all the same.
        EXPECT_EQ(LevelData::isUpdate("2"), r.star == 2 && r.score == 2000 ? 0 : 1);
        EXPECT_TRUE(exists(LevelData::filenameDataLevel));
    }
}

TEST_F(LevelDataTest, ASongOutsideTheCatalogueIsRecordedLockedButNeverStarted)
{
    EXPECT_FALSE(LevelData::setIsPlay("99"));
    EXPECT_FALSE(exists(LevelData::filenameDataLevel));
    // Unlike a start, a finished run is recorded even for an unknown id, but with IsUnlock 0.
    LevelData::setScoreStar("99", 1, 10);
    EXPECT_EQ(LevelData::getDataLevel("99").Get("IsUnlock").AsInt(), 0);
    EXPECT_FALSE(LevelData::checkLockSong("99"));
    EXPECT_FALSE(LevelData::checkUnlockSong("99"));
    // Song 3 has no record yet; being in the catalogue without a reward condition is enough.
    EXPECT_TRUE(LevelData::checkUnlockSong("3"));
}

TEST_F(LevelDataTest, PlayCounterCountsOnlyOnceTheSongHasAScore)
{
    std::vector<int> counts;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(LevelData::setIsPlay("3"));
        counts.push_back(LevelData::isPlay("3"));
    }
    LevelData::setScoreStar("3", 1, 500);
    for (int i = 0; i < 2; ++i) {
        LevelData::setIsPlay("3");
        counts.push_back(LevelData::isPlay("3"));
    }
    // Three starts without a score leave the count at 1. After the score of 500, the next two
    // starts raise it to 2 and then 3.
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 2, 3}));
    EXPECT_EQ(fileRecords().At(0).Get("IsPlay").AsInt(), 3);
    // This gives true for a catalogue song that has been started and scored, so a true result does
    // not mean the song is locked.
    EXPECT_TRUE(LevelData::checkLockSong("3"));
}

TEST_F(LevelDataTest, ScoresToSyncTakeTheMarkedRecordsAndClearTheirMarks)
{
    // Only a mark equal to 1 counts, as a number or as text: records 2 and 3 are taken, while the
    // unmarked 1 and the 2 in record 4 are passed over.
    LevelData::synchronization(JSONNode::Parse(
        R"([{"IdMusic":"1","score":5},{"IdMusic":"2","IsUpdate":1},{"IdMusic":"3","IsUpdate":"1"},)"
        R"({"IdMusic":"4","IsUpdate":2}])"));
    JSONNode sent = LevelData::getScoresToSync();
    EXPECT_EQ(sent.ToString(), R"([{"IdMusic":"2","IsUpdate":null},{"IdMusic":"3","IsUpdate":null}])");
    // Because the nodes are shared, a change to the returned list also changes the stored records.
    EXPECT_TRUE(sent.At(0).SameAs(LevelData::_data.At(1))); // the records themselves
    // The first call blanked the marks, so a second call has nothing left to hand out.
    EXPECT_EQ(LevelData::getScoresToSync().Count(), 0);
    // Memory only until the next save.
    EXPECT_EQ(fileRecords().At(1).Get("IsUpdate").AsInt(), 1);
}

TEST_F(LevelDataTest, SetUpdatedWritesOnlyForAnExistingRecord)
{
    // Without a record there is nothing to mark, and none is created.
    LevelData::setUpdated("1");
    EXPECT_FALSE(exists(LevelData::filenameDataLevel));
    LevelData::setScoreStar("1", 1, 1);
    LevelData::setUpdated("1");
    // The key stays in the record, but it reads as 0 from here on.
    EXPECT_TRUE(fileRecords().At(0).HasKey("IsUpdate"));
    EXPECT_EQ(LevelData::isUpdate("1"), 0);
}

TEST_F(LevelDataTest, SynchronizedStringValuesReadAsNumbers)
{
    // The list is stored as it was received: the getters turn text into numbers, while the file
    // keeps the text.
    LevelData::synchronization(
        JSONNode::Parse(R"([{"IdMusic":"2","star":"3","score":"4200","IsPlay":"5"}])"));
    EXPECT_EQ(LevelData::getStar("2"), 3);
    EXPECT_EQ(LevelData::getScore("2"), 4200);
    EXPECT_EQ(LevelData::isPlay("2"), 5);
    EXPECT_EQ(fileRecords().ToString(), R"([{"IdMusic":"2","star":"3","score":"4200","IsPlay":"5"}])");
    // This replaces the earlier list instead of merging with it, so song 2 now has 2 stars.
    LevelData::synchronization(JSONNode::Parse(R"([{"IdMusic":21,"star":1},{"IdMusic":"2","star":2}])"));
    EXPECT_EQ(LevelData::getStar("21"), 1); // an id sent as a number matches its text
    // Ids are compared whole: "2" is found at index 1 and does not match the 21 before it.
    EXPECT_EQ(LevelData::getIndexByIdMusic(LevelData::_data, "2"), 1);
    LevelData::clearData();
    EXPECT_EQ(fileRecords().ToString(), "[]");
    EXPECT_EQ(LevelData::getStar("2"), 0);
}

TEST_F(LevelDataTest, NextSongWrapsToTheFirst)
{
    struct Case {
        const char* id;
        const char* next;
    };
    // The last song and an unknown id both lead to the first song.
    for (const Case& c : std::vector<Case>{{"1", "2"}, {"2", "3"}, {"3", "1"}, {"nope", "1"}})
        EXPECT_EQ(LevelData::getSongNext(c.id).Get("IdMusic").Value(), c.next) << c.id;
    // An empty catalogue and a missing one both give null, so callers must check the result before
    // using it.
    Global::dataLoadSongs = JSONNode::Parse(R"({"data":[]})");
    EXPECT_TRUE(LevelData::getSongNext("1") == nullptr);
    Global::dataLoadSongs = JSONNode();
    EXPECT_TRUE(LevelData::getSongNext("1") == nullptr);
}

TEST_F(LevelDataTest, SongPlayedLast)
{
    struct Case {
        const char* name;
        const char* stored; // "IdMusicPlayLast", nullptr for none
        const char* expected;
    };
    // With nothing stored the first song is used, but a stored id that left the catalogue gives an
    // empty result and not the first song.
    for (const Case& c : std::vector<Case>{
             {"none stored", nullptr, "1"}, {"stored", "3", "3"}, {"gone from the catalogue", "77", ""}}) {
        SCOPED_TRACE(c.name);
        Stored::DataApp = JSONNode::NewObject();
        if (c.stored)
            Stored::SetDataApp("IdMusicPlayLast", c.stored);
        EXPECT_EQ(LevelData::getSongPlayLast().Get("IdMusic").Value(), c.expected);
    }
    // The last case left 77 stored, yet the id passed in is the one that counts.
    EXPECT_EQ(LevelData::getSongPlayLast("2").Get("IdMusic").Value(), "2");
}

TEST_F(LevelDataTest, LoadReadsTheFileOnce)
{
    writeFile(LevelData::filenameDataLevel, R"([{"IdMusic":"1","star":1}])");
    LevelData::Load();
    // The file changes between the two loads; still reading 1 star shows that the second Load did
    // not open it again.
    writeFile(LevelData::filenameDataLevel, R"([])");
    LevelData::Load();
    EXPECT_EQ(LevelData::getStar("1"), 1);
}

TEST_F(LevelDataTest, UnreadableProgressStartsAfresh)
{
    // Ten bytes do not fill a 16-byte cipher block, so they cannot be decrypted.
    writeRaw(LevelData::filenameDataLevel, "0123456789");
    LevelData::Load();
    EXPECT_EQ(LevelData::_data.ToString(), "[]");
    EXPECT_TRUE(platform::Log::Contains("Error: "));
    LevelData::setScoreStar("1", 1, 1);
    EXPECT_EQ(fileRecords().Count(), 1);
}

TEST_F(LevelDataTest, CorruptProgressIsCopiedBesideItBeforeANewRecordReplacesIt)
{
    struct Case {
        const char* name;
        std::function<void()> write;
    };
    // The first text is 16 bytes, one full cipher block, so its length alone does not give it
    // away. The second decrypts and parses well, but it has the wrong JSON type.
    for (const Case& c : std::vector<Case>{
             {"garbage bytes", [&] { writeRaw(LevelData::filenameDataLevel, "0123456789abcdef"); }},
             {"an object, not a list",
              [&] { writeFile(LevelData::filenameDataLevel, R"({"IdMusic":"1"})"); }},
         }) {
        SCOPED_TRACE(c.name);
        // Clears the copy from the case before, so this case's copy gets the plain .bad name
        // again.
        std::filesystem::remove(dataFile(LevelData::filenameDataLevel + ".bad"));
        c.write();
        const std::string before = readRaw(LevelData::filenameDataLevel);
        // Clearing the flag and the list stands in for a new process, since Load does nothing
        // while isLoad is set.
        LevelData::isLoad = false;
        LevelData::_data = JSONNode::NewArray();
        LevelData::Load();
        // A start that saves nothing leaves the bad file there; the next start keeps no second copy.
        LevelData::isLoad = false;
        LevelData::Load();
        EXPECT_FALSE(exists(LevelData::filenameDataLevel + ".bad2"));
        LevelData::setScoreStar("2", 1, 10);
        // The copy must match byte for byte, because the new record has replaced the original by
        // now.
        EXPECT_EQ(readRaw(LevelData::filenameDataLevel + ".bad"), before);
        EXPECT_EQ(fileRecords().Count(), 1);
    }
}

TEST_F(LevelDataTest, AddNeedsAnIdAndTakesGivenValues)
{
    LevelData::Add(JSONNode());
    LevelData::Add(JSONNode::Parse(R"({"star":3})"));
    EXPECT_FALSE(exists(LevelData::filenameDataLevel));
    // Values given as text are stored as numbers, so "4" becomes 4 and "9" becomes 9. Fields not
    // given get defaults, with IsUpdate 1 so that the record will be sent.
    LevelData::Add(JSONNode::Parse(R"({"IdMusic":"3","level":"4","IsViewVideo":1,"scorecomplete":"9"})"));
    EXPECT_EQ(fileRecords().ToString(),
              R"([{"IdMusic":"3","IsUnlock":0,"IsPlay":0,"IsUpdate":1,"IsViewVideo":1,"star":0,"score":0,)"
              R"("scorecomplete":9,"level":4}])");
}

TEST_F(LevelDataTest, TotalStarAddsEveryStoredRecord)
{
    EXPECT_EQ(LevelData::totalStar(), 0);
    // Stars synchronised from the server may come as text; a record without stars adds nothing, and a
    // song the catalogue no longer lists still counts.
    LevelData::synchronization(JSONNode::Parse(
        R"([{"IdMusic":"1","star":3},{"IdMusic":"2","star":"2"},{"IdMusic":"3"},{"IdMusic":"99","star":1}])"));
    // 3 and 2 and 0 and 1 make 6; giving song 3 two stars then makes 8.
    EXPECT_EQ(LevelData::totalStar(), 6);
    LevelData::setScoreStar("3", 2, 900);
    EXPECT_EQ(LevelData::totalStar(), 8);
}

TEST_F(LevelDataTest, ProgressThatCannotBeReadIsKeptAndTheRunPlaysOnInMemory)
{
    // A folder where the file should be: nothing can be read, and nothing may be written over it.
    std::filesystem::create_directories(dataFile(LevelData::filenameDataLevel) / "inside");
    LevelData::Load();
    EXPECT_TRUE(platform::Log::Contains("is kept as it is"));
    // The result is kept in memory for this run even though it cannot be saved.
    LevelData::setScoreStar("1", 2, 40);
    EXPECT_EQ(LevelData::getStar("1"), 2);
    // The folder is not empty, so finding its content again shows it was neither removed nor
    // replaced.
    EXPECT_TRUE(std::filesystem::is_directory(dataFile(LevelData::filenameDataLevel) / "inside"));
}
