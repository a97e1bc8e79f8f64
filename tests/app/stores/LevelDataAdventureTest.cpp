// LevelDataAdventure: its own file and catalogue, and the current level of the map.
#include "StoreFixture.h"

#include "app/progress/LevelData.h"
#include "app/progress/LevelDataAdventure.h"
#include "app/store/Global.h"
#include "app/store/Stored.h"

using platform::JSONNode;

namespace {

// Tests adventure progress, which has its own file and catalogue apart from the song list's, and
// the number of the map's current level. Records reach the store through synchronization, a start
// or a finished run, while the level number lives in the app data under LevelUnlockAdventure. The
// fixture fills both catalogues with different ids, so a lookup in the wrong one would show. The
// stores are static, and the tests set up the app data or progress they depend on.
class LevelDataAdventureTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        Global::dataLoadSongsAdventure =
            JSONNode::Parse(R"({"data":[{"IdMusic":"101"},{"IdMusic":"102"},{"IdMusic":"103"}]})");
        Global::dataLoadSongs = JSONNode::Parse(R"({"data":[{"IdMusic":"1"}]})");
    }
};

} // namespace

TEST_F(LevelDataAdventureTest, LevelUnlockIsTheFirstLevelWithoutAScore)
{
    struct Case {
        const char* name;
        std::vector<int> scores;
        int before, expected;
    };
    // Levels count from 1 in record order. In the first case the records of levels 1 and 2 have
    // scores and the third has 0, so the level becomes 3, and the 500 after it is ignored. With a
    // score in every record the level stays at the 6 stored before.
    for (const Case& c : std::vector<Case>{
             {"third has none", {1200, 900, 0, 500}, 6, 3},
             {"first has none", {0, 900}, 6, 1},
             {"all scored", {1200, 900}, 6, 6},
             {"negative counts as none", {10, -5}, 6, 2},
         }) {
        SCOPED_TRACE(c.name);
        // The app data is static, so each case starts it empty before storing its own level.
        Stored::DataApp = JSONNode::NewObject();
        Stored::SaveDataApp("LevelUnlockAdventure", c.before);
        JSONNode records = JSONNode::NewArray();
        for (size_t i = 0; i < c.scores.size(); ++i) {
            JSONNode record = JSONNode::NewObject();
            // Ids run from 101 to match the adventure catalogue set up above.
            record.Add("IdMusic", std::to_string(101 + i));
            record.Add("score", std::to_string(c.scores[i])); // the server sends numbers as text
            records.Add(record);
        }
        LevelDataAdventure::synchronization(records);
        // Capture starts after synchronization, so the one expected line can only come from
        // setLevelUnlock.
        platform::Log::StartCapture();
        LevelDataAdventure::setLevelUnlock();
        EXPECT_EQ(LevelDataAdventure::getLevelUnlockLast(), c.expected);
        EXPECT_EQ(readFile(Stored::filenameDataApp).Get("LevelUnlockAdventure").AsInt(), c.expected);
        EXPECT_EQ(platform::Log::Captured(),
                  std::vector<std::string>{"LevelUnlockAdventure " + std::to_string(c.expected)});
    }
}

TEST_F(LevelDataAdventureTest, NoProgressLeavesTheLevelAndLogsNothing)
{
    // There are no records in this test, so there is nothing to work the level out from and the 4
    // must stand.
    Stored::SetDataApp("LevelUnlockAdventure", 4);
    LevelDataAdventure::setLevelUnlock();
    EXPECT_EQ(LevelDataAdventure::getLevelUnlockLast(), 4);
    EXPECT_TRUE(platform::Log::Captured().empty());
}

TEST_F(LevelDataAdventureTest, AbsentLevelReadsAsOne)
{
    EXPECT_EQ(LevelDataAdventure::getLevelUnlockLast(), 1);
}

TEST_F(LevelDataAdventureTest, LoadLogsTheStoredLevelOnEveryCall)
{
    writeFile(LevelDataAdventure::filenameDataLevel, R"([{"IdMusic":"102","star":2}])");
    Stored::Load();
    // Saved after Stored::Load, which would otherwise read the app data over it or fill in the
    // default level of 1.
    Stored::SaveDataApp("LevelUnlockAdventure", 5);
    platform::Log::StartCapture();
    LevelDataAdventure::Load();
    // The second call logs the level again, although the progress is already loaded.
    LevelDataAdventure::Load();
    EXPECT_EQ(platform::Log::Captured(),
              (std::vector<std::string>{"LevelUnlockAdventure 5", "LevelUnlockAdventure 5"}));
    EXPECT_EQ(LevelDataAdventure::getStar("102"), 2);
}

TEST_F(LevelDataAdventureTest, ProgressKeepsToItsOwnFileAndCatalogue)
{
    EXPECT_FALSE(LevelDataAdventure::setIsPlay("1")); // a song-list id is no level
    EXPECT_TRUE(LevelDataAdventure::setIsPlay("102"));
    LevelDataAdventure::setScoreStar("102", 3, 800);
    // The start made the record with IsPlay 1, and the finished run then filled in star and score
    // and left that count alone.
    EXPECT_EQ(
        readFile(LevelDataAdventure::filenameDataLevel).ToString(),
        R"([{"IdMusic":"102","IsUnlock":1,"IsPlay":1,"IsUpdate":1,"IsViewVideo":0,"star":3,"score":800,)"
        R"("scorecomplete":0,"level":1}])");
    EXPECT_FALSE(exists(LevelData::filenameDataLevel));
    EXPECT_EQ(LevelData::getStar("102"), 0);
    // 103 is the last adventure level, so the next one wraps round to 101.
    EXPECT_EQ(LevelDataAdventure::getSongNext("103").Get("IdMusic").Value(), "101");
    EXPECT_EQ(LevelDataAdventure::getSongNext("101").Get("IdMusic").Value(), "102");
    EXPECT_TRUE(LevelDataAdventure::getDataLoadSongs().SameAs(Global::dataLoadSongsAdventure));
    // The run above marked its record with IsUpdate 1, so it is waiting to be sent.
    EXPECT_EQ(LevelDataAdventure::getScoresToSync().Count(), 1);
}

TEST_F(LevelDataAdventureTest, FinishingTheCurrentLevelWithAScoreMovesTheMapOn)
{
    auto level = [](int number, bool last = false) {
        JSONNode record = JSONNode::NewObject();
        record["IdMusic"] = std::to_string(100 + number);
        record["LevelAdventure"] = number;
        // The key is added only for the last level; the other records go without it.
        if (last)
            record["isLevelLast"] = true;
        return record;
    };
    struct Case {
        JSONNode level;
        int score;
        int current;
    };
    // Current level 1: only a scored run of level 1 moves it; an earlier level or a zero score do not,
    // and the last level stays the last.
    for (const Case& c : std::vector<Case>{{level(1), 0, 1},
                                           {level(2), 50, 1},
                                           {level(1), 50, 2},
                                           {level(2), 9, 3},
                                           {level(3, true), 9, 3}}) {
        // The cases build on each other, as the level carries over. Level 2 with 50 changes
        // nothing while level 1 is current, but level 2 with 9 moves the map to 3 once level 1 has
        // been finished. Level 3 carries isLevelLast, so its score of 9 leaves the map at 3.
        LevelDataAdventure::advanceLevelUnlock(c.level, c.score);
        EXPECT_EQ(LevelDataAdventure::getLevelUnlockLast(), c.current);
    }
}
