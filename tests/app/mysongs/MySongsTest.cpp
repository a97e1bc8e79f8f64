// The player's song folder: what a scan lists and charts, a song charted once by its content, the
// chart in the song cache as a downloaded one, the progress kept apart from the catalogue's, and
// files dropped onto the window.
#include "MySongsFixture.h"

#include "Library/Download.h"
#include "Library/Md5.h"
#include "Library/libFile.h"
#include "app/progress/LevelData.h"
#include "app/store/Global.h"

#include <mutex>

using platform::JSONNode;
using State = MySongs::Entry::State;

TEST_F(MySongsFixture, AScanListsTheFolderSongsAndChartsEachNewOne)
{
    putSong("b.mp3", "second song");
    putSong("A.WAV", "first song");
    putSong("c.ogg", "third song");
    putSong("notes.txt", "not a song");
    putSong("cover.png", "not a song either");
    std::filesystem::create_directories(folder() / "folder.mp3");

    MySongs::Scan();
    std::vector<std::string> files;
    for (const MySongs::Entry& e : MySongs::Entries()) {
        files.push_back(e.file);
        EXPECT_EQ(e.state, State::Waiting) << e.file;
    }
    EXPECT_EQ(files, (std::vector<std::string>{"A.WAV", "b.mp3", "c.ogg"}));
    ASSERT_TRUE(settle());
    EXPECT_EQ(charted, 3);

    for (const char* name : {"A.WAV", "b.mp3", "c.ogg"}) {
        const MySongs::Entry* song = entry(name);
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song->state, State::Charted);
        const std::string hash = Library::Md5::Hash(readAll(folder() / name));
        EXPECT_EQ(song->IdMusic(), "my-" + hash);
        // The chart lies in the song cache enciphered like a download, named by the same rule.
        const std::filesystem::path cached = root / "data" / "song-cache" / Library::Md5::Hash(hash + ".mid");
        const std::string sealed = readAll(cached);
        const auto plain = Library::Crypto::DecryptToBytes(Library::Bytes(sealed.begin(), sealed.end()), "");
        ASSERT_TRUE(plain.has_value()) << name;
        EXPECT_EQ(*plain, demoChart());

        // The record plays like a catalogue song: both files are found at once.
        std::map<std::string, std::string> done;
        Library::Download::downloadSong(nullptr, MySongs::Record(*song),
                                        [&](const Library::DownloadReport& report) { done = report; });
        EXPECT_EQ(done["MidiPath"], cached.string());
        EXPECT_EQ(done["Mp3Path"], (folder() / name).string());
        EXPECT_EQ(MySongs::Record(*song).Get("Name").Value(), std::filesystem::path(name).stem().string());
    }
}

TEST_F(MySongsFixture, ASongIsChartedOnceByItsContent)
{
    putSong("one.mp3", "the same song");
    MySongs::Scan();
    ASSERT_TRUE(settle());
    ASSERT_EQ(charted, 1);
    const std::string id = entry("one.mp3")->IdMusic();

    // The same content under another name finds the chart and is listed once.
    putSong("two.mp3", "the same song");
    MySongs::Scan();
    ASSERT_TRUE(settle());
    EXPECT_EQ(charted, 1);
    ASSERT_EQ(MySongs::Entries().size(), 1u);
    EXPECT_EQ(MySongs::Entries()[0].IdMusic(), id);

    // A second start knows both files from the index: ready before the worker has said a thing.
    MySongs::Shutdown();
    MySongs::Scan();
    ASSERT_NE(entry("one.mp3"), nullptr);
    EXPECT_EQ(entry("one.mp3")->state, State::Charted);
    ASSERT_TRUE(settle());
    EXPECT_EQ(charted, 1);

    // New content under an old name is a new song.
    putSong("one.mp3", "another song altogether");
    MySongs::Scan();
    ASSERT_TRUE(settle());
    EXPECT_EQ(charted, 2);
    EXPECT_NE(entry("one.mp3")->IdMusic(), id);
}

TEST_F(MySongsFixture, ProgressIsKeptLikeACatalogueSongsButApart)
{
    Global::dataLoadSongs =
        JSONNode::Parse(R"({"isLoad":true,"data":[{"IdMusic":"1","Name":"Morning Lanterns"},
        {"IdMusic":"2","Name":"Copper Road"}]})");
    putSong("a.mp3", "song a");
    putSong("b.mp3", "song b");
    MySongs::Scan();
    ASSERT_TRUE(settle());
    const std::string a = entry("a.mp3")->IdMusic(), b = entry("b.mp3")->IdMusic();

    EXPECT_TRUE(LevelData::setIsPlay(a));
    LevelData::setScoreStar(a, 2, 900);
    LevelData::setScoreStar(a, 1, 1200);
    EXPECT_EQ(LevelData::getStar(a), 2);
    EXPECT_EQ(LevelData::getScore(a), 1200);
    EXPECT_EQ(LevelData::isPlay(a), 1);
    EXPECT_EQ(LevelData::getDataSong(a).Get("Name").Value(), "a");

    // The catalogue's store and what goes to the server never hold a song only this player has.
    EXPECT_EQ(LevelData::_data.Count(), 0);
    EXPECT_EQ(LevelData::getScoresToSync().Count(), 0);
    LevelData::clearData();
    EXPECT_EQ(LevelData::getStar(a), 2);
    const JSONNode stored = Library::libFile::LoadFileJson(MySongs::filenameDataLevel);
    ASSERT_EQ(stored.Count(), 1);
    EXPECT_EQ(stored.At(0).Get("IdMusic").Value(), a);

    // Next follows the list: the player's songs, then the catalogue from its first song.
    EXPECT_EQ(LevelData::getSongNext(a).Get("IdMusic").Value(), b);
    EXPECT_EQ(LevelData::getSongNext(b).Get("IdMusic").Value(), "1");
    EXPECT_EQ(LevelData::getSongNext("2").Get("IdMusic").Value(), "1");
}

TEST_F(MySongsFixture, ADroppedFileIsCopiedIntoTheFolderAndCharted)
{
    const std::filesystem::path outside = root / "Downloads" / "Song.mp3";
    put(outside, "a dropped song");

    platform::Log::StartCapture();
    MySongs::Scan(); // the game at start-up: the host takes drops from then on
    platform::App::NotifyFileDropped(outside.string());
    EXPECT_EQ(readAll(folder() / "Song.mp3"), "a dropped song");
    ASSERT_NE(entry("Song.mp3"), nullptr);
    EXPECT_EQ(entry("Song.mp3")->state, State::Waiting);
    ASSERT_TRUE(settle());
    EXPECT_EQ(entry("Song.mp3")->state, State::Charted);

    // The same file again changes nothing; another file of that name is kept beside it.
    platform::App::NotifyFileDropped(outside.string());
    put(outside, "another song with the same name");
    platform::App::NotifyFileDropped(outside.string());
    ASSERT_TRUE(settle());
    EXPECT_EQ(readAll(folder() / "Song (2).mp3"), "another song with the same name");
    EXPECT_FALSE(std::filesystem::exists(folder() / "Song (3).mp3"));
    EXPECT_EQ(charted, 2);

    // A picture is no song: a toast says so and nothing is copied.
    put(root / "Downloads" / "cover.png", "picture");
    platform::App::NotifyFileDropped((root / "Downloads" / "cover.png").string());
    EXPECT_FALSE(std::filesystem::exists(folder() / "cover.png"));
    const auto logged = platform::Log::Captured();
    platform::Log::StopCapture();
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Toast: " + Language::Get("mysong_unsupported")),
              logged.end());
    EXPECT_EQ(MySongs::Entries().size(), 2u);
}

TEST_F(MySongsFixture, TheShortestFilesAreChartedFirst)
{
    std::mutex mutex;
    std::vector<std::string> order;
    MySongs::SetCharter(
        [&](const std::string& path, const std::function<void(float)>&, const std::atomic<bool>&) {
            std::lock_guard lock(mutex);
            order.push_back(std::filesystem::path(path).filename().string());
            ChartWorker::ChartResult result;
            result.midi = demoChart();
            return result;
        });
    putSong("a long one.mp3", std::string(4000, 'a'));
    putSong("b short.mp3", std::string(10, 'b'));
    putSong("c middle.wav", std::string(500, 'c'));
    MySongs::Scan();
    ASSERT_TRUE(settle());
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<std::string>{"b short.mp3", "c middle.wav", "a long one.mp3"}));
}

// A chart whose landings miss the song's attacks still plays, but its record says the beat may be
// off, and a second start (the chart found in the cache) still says so.
TEST_F(MySongsFixture, AChartThatMayNotFollowItsSongSaysSo)
{
    MySongs::SetCharter(
        [this](const std::string& path, const std::function<void(float)>&, const std::atomic<bool>&) {
            ++charted;
            ChartWorker::ChartResult result;
            result.midi = demoChart();
            result.onsetFit = path.find("loose") != std::string::npos ? 0.4 : 0.95;
            return result;
        });
    putSong("loose.mp3", "a song the charter is unsure of");
    putSong("tight.mp3", "a song the charter is sure of");
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "charted now" : "found in the cache");
        MySongs::Scan();
        ASSERT_TRUE(settle());
        EXPECT_EQ(charted, 2);
        ASSERT_NE(entry("loose.mp3"), nullptr);
        ASSERT_NE(entry("tight.mp3"), nullptr);
        EXPECT_EQ(entry("loose.mp3")->state, State::Charted);
        EXPECT_EQ(MySongs::Record(*entry("loose.mp3")).Get("Songer").Value(),
                  "My songs · the beat may be off");
        EXPECT_EQ(MySongs::Record(*entry("tight.mp3")).Get("Songer").Value(), "My songs");
        MySongs::Shutdown();
    }
}
