// The player's song folder as players fill it: any file name, links, unreadable and duplicate
// files, files replaced between starts, the folder missing or in the way, a damaged index. No
// scan loses a file of the player's, and every row that cannot be played says why.
#include "MySongsFixture.h"

#include "Library/Md5.h"
#include "Library/libFile.h"
#include "app/progress/LevelData.h"

#include <sys/stat.h>
#include <unistd.h>

using State = MySongs::Entry::State;
namespace fs = std::filesystem;

namespace {

bool runsAsRoot()
{
    return geteuid() == 0;
}

} // namespace

TEST_F(MySongsFixture, EveryFileNameIsListedAndCharted)
{
    const std::vector<std::string> names = {
        "two words.mp3",  "it's \"quoted\".mp3",          "เพลงไทย.ogg", "🎵 emoji 🎶.wav", "-rf --all.mp3",
        "Live:Tokyo.mp3", std::string(240, 'n') + ".mp3",
    };
    for (size_t i = 0; i < names.size(); ++i)
        putSong(names[i], "song number " + std::to_string(i));
    MySongs::Scan();
    ASSERT_TRUE(settle());
    ASSERT_EQ(MySongs::Entries().size(), names.size());
    for (const std::string& name : names) {
        const MySongs::Entry* song = entry(name);
        ASSERT_NE(song, nullptr) << name;
        EXPECT_EQ(song->state, State::Charted) << name;
        EXPECT_EQ(MySongs::Record(*song).Get("Name").Value(), fs::path(name).stem().string());
    }
}

TEST_F(MySongsFixture, LinksUnreadableAndDuplicateFilesEachSayWhatTheyAre)
{
    put(root / "elsewhere" / "real.mp3", "a song kept elsewhere");
    fs::create_directories(folder());
    fs::create_symlink(root / "elsewhere" / "real.mp3", folder() / "link.mp3");
    fs::create_symlink(folder() / "loop-b.mp3", folder() / "loop-a.mp3");
    fs::create_symlink(folder() / "loop-a.mp3", folder() / "loop-b.mp3");
    fs::create_symlink(root / "nowhere.mp3", folder() / "dangling.mp3");
    ASSERT_EQ(mkfifo((folder() / "pipe.mp3").c_str(), 0600), 0);
    putSong("first.mp3", "one song twice");
    putSong("second.mp3", "one song twice");

    MySongs::Scan();
    ASSERT_TRUE(settle());
    ASSERT_NE(entry("link.mp3"), nullptr);
    EXPECT_EQ(entry("link.mp3")->state, State::Charted);
    for (const char* name : {"loop-a.mp3", "loop-b.mp3", "dangling.mp3", "pipe.mp3"}) {
        const MySongs::Entry* row = entry(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(row->state, State::Failed) << name;
        EXPECT_EQ(row->errorKey, "mysong_error_unreadable") << name;
    }
    ASSERT_NE(entry("first.mp3"), nullptr);
    EXPECT_EQ(entry("first.mp3")->state, State::Charted);
    EXPECT_EQ(entry("second.mp3"), nullptr); // the same song is listed once
    EXPECT_EQ(charted, 2) << "the link's song and the twice-kept song, each charted once";
    EXPECT_EQ(readAll(folder() / "second.mp3"), "one song twice");
    EXPECT_EQ(readAll(root / "elsewhere" / "real.mp3"), "a song kept elsewhere");

    // A second start says the same, and the link loop is still there for the player to mend.
    const int chartedBefore = charted;
    MySongs::Shutdown();
    MySongs::Scan();
    ASSERT_TRUE(settle());
    EXPECT_EQ(charted, chartedBefore);
    ASSERT_NE(entry("loop-a.mp3"), nullptr);
    EXPECT_EQ(entry("loop-a.mp3")->state, State::Failed);
    EXPECT_TRUE(fs::is_symlink(folder() / "loop-a.mp3"));
}

TEST_F(MySongsFixture, AFileNobodyMayReadSaysSo)
{
    if (runsAsRoot())
        GTEST_SKIP() << "root reads a file of mode 000: the unreadable file cannot be made";
    putSong("locked.mp3", "a song nobody may read");
    fs::permissions(folder() / "locked.mp3", fs::perms::none);
    MySongs::Scan();
    ASSERT_TRUE(settle());
    ASSERT_NE(entry("locked.mp3"), nullptr);
    EXPECT_EQ(entry("locked.mp3")->state, State::Failed);
    EXPECT_EQ(entry("locked.mp3")->errorKey, "mysong_error_unreadable");
}

TEST_F(MySongsFixture, AFileReplacedBetweenStartsIsANewSongAndTheOldProgressStays)
{
    putSong("song.mp3", "the first recording");
    MySongs::Scan();
    ASSERT_TRUE(settle());
    const std::string first = entry("song.mp3")->IdMusic();
    LevelData::setScoreStar(first, 2, 900);
    const fs::file_time_type when = fs::last_write_time(folder() / "song.mp3");

    MySongs::Shutdown();
    // Other content of another length, stamped with the old file's time (a copy that keeps times).
    putSong("song.mp3", "a second, longer recording");
    fs::last_write_time(folder() / "song.mp3", when);
    MySongs::Scan();
    ASSERT_TRUE(settle());
    EXPECT_EQ(charted, 2);
    EXPECT_EQ(entry("song.mp3")->IdMusic(), "my-" + Library::Md5::Hash("a second, longer recording"));
    EXPECT_NE(entry("song.mp3")->IdMusic(), first);
    // Other content of the same length and time: only the file's change time tells it.
    const std::string second = entry("song.mp3")->IdMusic();
    MySongs::Shutdown();
    putSong("song.mp3", "a second, longer recordinG");
    fs::last_write_time(folder() / "song.mp3", when);
    MySongs::Scan();
    ASSERT_TRUE(settle());
    EXPECT_EQ(charted, 3);
    EXPECT_EQ(entry("song.mp3")->IdMusic(), "my-" + Library::Md5::Hash("a second, longer recordinG"));
    EXPECT_NE(entry("song.mp3")->IdMusic(), second);
    // The first recording's chart is still in the cache: putting it back needs no new chart.
    MySongs::Shutdown();
    putSong("song.mp3", "the first recording");
    MySongs::Scan();
    ASSERT_TRUE(settle());
    EXPECT_EQ(charted, 3);
    EXPECT_EQ(entry("song.mp3")->IdMusic(), first);
    EXPECT_EQ(LevelData::getScore(first), 900);
    EXPECT_EQ(LevelData::getStar(first), 2);
}

TEST_F(MySongsFixture, AMissingOrBlockedFolderLosesNothing)
{
    // Missing: the scan makes it.
    ASSERT_FALSE(fs::exists(folder()));
    MySongs::Scan();
    EXPECT_TRUE(fs::is_directory(folder()));
    EXPECT_TRUE(MySongs::Entries().empty());

    // A file where the folder should be stays as it is; the log says why no song is listed.
    MySongs::Shutdown();
    fs::remove(folder());
    put(folder(), "the player's notes, named like the folder");
    platform::Log::StartCapture();
    MySongs::Scan();
    const auto logged = platform::Log::Captured();
    platform::Log::StopCapture();
    EXPECT_TRUE(MySongs::Entries().empty());
    EXPECT_EQ(readAll(folder()), "the player's notes, named like the folder");
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.find("the song folder") != std::string::npos &&
               line.find("cannot be read") != std::string::npos;
    }));
}

TEST_F(MySongsFixture, ADamagedIndexIsReadAgainFromTheFiles)
{
    putSong("a.mp3", "song a");
    putSong("b.wav", "song b");
    MySongs::Scan();
    ASSERT_TRUE(settle());
    ASSERT_EQ(charted, 2);
    const std::string a = entry("a.mp3")->IdMusic();
    const fs::path indexPath = Library::libFile::PathOf(MySongs::filenameIndex, "");
    const std::string good = readAll(indexPath);
    ASSERT_FALSE(good.empty());

    // Records of the file's own size and times whose other fields are damaged.
    platform::JSONNode wrongTypes = Library::libFile::LoadFileJson(MySongs::filenameIndex);
    ASSERT_TRUE(wrongTypes.Get("a.mp3").IsObject());
    ASSERT_TRUE(wrongTypes.Get("b.wav").IsObject());
    wrongTypes.Get("a.mp3").Set("Hash", platform::JSONNode::Parse(R"({"x":1})"));
    wrongTypes.Get("b.wav").Set("Hash", platform::JSONNode(std::string(32, 'f')));
    wrongTypes.Get("b.wav").Set("Error", platform::JSONNode("quit"));
    ASSERT_TRUE(wrongTypes.IsObject());
    struct Case {
        std::string name;
        std::function<void()> damage;
    };
    const std::vector<Case> cases = {
        {"truncated", [&] { std::ofstream(indexPath, std::ios::binary) << good.substr(0, good.size() / 2); }},
        {"garbage", [&] { std::ofstream(indexPath, std::ios::binary) << std::string(300, '\x7f'); }},
        {"empty", [&] { std::ofstream(indexPath, std::ios::binary); }},
        {"wrong types", [&] { Library::libFile::SaveFileJson(MySongs::filenameIndex, wrongTypes); }},
        {"a folder",
         [&] {
             fs::remove(indexPath);
             fs::create_directories(indexPath);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MySongs::Shutdown();
        c.damage();
        MySongs::Scan();
        ASSERT_TRUE(settle());
        ASSERT_EQ(MySongs::Entries().size(), 2u);
        for (const char* name : {"a.mp3", "b.wav"}) {
            ASSERT_NE(entry(name), nullptr) << name;
            EXPECT_EQ(entry(name)->state, State::Charted) << name;
        }
        EXPECT_EQ(entry("a.mp3")->IdMusic(), a);
        EXPECT_EQ(readAll(folder() / "a.mp3"), "song a");
        EXPECT_EQ(charted, 2); // each chart came back from the cache by its content
        fs::remove_all(indexPath);
    }
}

// A data folder that takes no file (full, read-only) is no fault of the song: the row says what
// is wrong, and once the folder takes files again the next start charts the song.
TEST_F(MySongsFixture, AChartThatCannotBeSavedSaysSoAndIsChartedAtTheNextStart)
{
    putSong("song.mp3", "a song for a full disk");
    const std::string hash = Library::Md5::Hash("a song for a full disk");
    const fs::path cached = root / "data" / "song-cache" / ChartWorker::ChartFileName(hash);
    // The chart is written beside its place first, under this process's name; a folder there
    // refuses the write, whoever runs.
    const std::string beside = cached.string() + "." + std::to_string(::getpid()) + ".part";
    fs::create_directories(beside);
    MySongs::Scan();
    ASSERT_TRUE(settle());
    ASSERT_NE(entry("song.mp3"), nullptr);
    EXPECT_EQ(entry("song.mp3")->state, State::Failed);
    EXPECT_EQ(entry("song.mp3")->errorKey, "mysong_error_save");
    EXPECT_NE(Language::Get("mysong_error_save"), "mysong_error_save");
    EXPECT_FALSE(fs::exists(cached));

    fs::remove_all(beside);
    MySongs::Shutdown();
    MySongs::Scan();
    ASSERT_TRUE(settle());
    EXPECT_EQ(entry("song.mp3")->state, State::Charted);
    EXPECT_TRUE(fs::is_regular_file(cached));
    EXPECT_EQ(readAll(folder() / "song.mp3"), "a song for a full disk");
}
