// The player's own songs on the song tab: a "My songs" group above the catalogue whose rows show a
// file being charted (ring and percentage), a file that cannot be charted (the reason, charted by the
// game's own charting library) and a charted song, which plays when tapped.
#include "MenuFixture.h"

#include "app/mysongs/MySongs.h"
#include "game/run/GameManager.h"
#include "menu/SongsTableView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

using namespace platform;

namespace {

// Looks the tab up from the canvas at every call, so no pointer is carried over a scene change.
// Gives null when the canvas, the path or the component is absent.
SongsTableView* songsTab()
{
    GameObject* canvas = GameObject::Find("Canvas");
    Transform* list = canvas ? canvas->transform().Find("Tabs/TabContent/songs/SongsTableView") : nullptr;
    return list ? list->gameObject().GetComponent<SongsTableView>() : nullptr;
}

// Goes from id to index to row to the object drawn for it. Rows have objects only while on screen,
// so a caller scrolls the row into view first, checks for null, and asks again after the row's
// state has changed.
GameObject* rowArt(const std::string& id)
{
    SongsTableView* tab = songsTab();
    if (!tab || !tab->tableView)
        return nullptr;
    Plugins::TableView::BaseRow* row = tab->tableView->GetRow(tab->tableView->GetIndexAtId(id));
    return row ? Plugins::TableView::TableView::TemplateOf(*row) : nullptr;
}

std::string textAt(GameObject* art, const char* path)
{
    Text* text = art ? ComponentAt<Text>(art, path) : nullptr;
    return text ? text->text : "<none>";
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Frames go on while the worker charts in its own time, up to a bound no short file comes near.
template <typename Done> bool stepUntil(Done done)
{
    // The bound is real time, not game time: the frames below advance the game by a fixed sixtieth
    // however long the worker takes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        App::Step(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more frame after the condition holds, so the screen can take up the state the condition
    // has just seen.
    App::Step(1.0 / 60.0);
    return true;
}

// Charted and failed entries both count as settled. With no entries the loop finds nothing to
// object to and Idle alone decides.
bool allSettled()
{
    for (const MySongs::Entry& entry : MySongs::Entries())
        if (entry.state == MySongs::Entry::State::Waiting || entry.state == MySongs::Entry::State::Charting)
            return false;
    return MySongs::Idle();
}

} // namespace

class MySongsRowsTest : public MenuFixture {
protected:
    std::filesystem::path folder() const { return data / "my-songs"; }
    // The stream is a temporary that closes at the end of its statement, so the bytes are written
    // out before the next call reads or resizes the file.
    void put(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories(folder());
        std::ofstream(folder() / name, std::ios::binary) << bytes;
    }
};

TEST_F(MySongsRowsTest, AFileThatCannotBeChartedSaysWhyOnItsRowAndNothingElseChanges)
{
    const std::string song = readAll(std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/morning-lanterns.mp3");
    // The header of an 8 kHz mono WAV of that many samples.
    auto wavHeader = [](uint32_t samples) {
        std::string wav = "RIFF";
        // Appends the low byte first, as WAV fields are stored: 8000 in four bytes becomes 40 1F
        // 00 00.
        auto le = [&](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                wav += static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk, 8 for
        // the data chunk's header, then one byte per sample.
        le(36 + samples, 4);
        wav += "WAVEfmt ";
        // Format length 16, PCM, one channel, 8000 samples and 8000 bytes a second, one byte per
        // block, 8 bits. At one byte per sample, sample counts serve as byte counts throughout.
        le(16, 4), le(1, 2), le(1, 2), le(8000, 4), le(8000, 4), le(1, 2), le(8, 2);
        wav += "data";
        le(samples, 4);
        return wav;
    };
    // 8-bit WAV samples are unsigned, so 0x80 is the midpoint and means silence. Six seconds are
    // 48,000 such bytes.
    auto silence = [&](uint32_t seconds) {
        return wavHeader(8000 * seconds) + std::string(8000 * seconds, '\x80');
    };
    // Two hours announced, the samples left sparse on disk.
    const uint32_t samples = 8000u * 7200u;
    const std::string wav = wavHeader(samples);

    struct Case {
        std::string file;
        std::string bytes;
        const char* key;
    };
    // Each file is paired with the language key of the reason its row must show. The two silent
    // files differ only in length: 6 seconds is refused as too short, while 12 gets past that and
    // is refused for having no beat. The cut song keeps the first 40% of its bytes.
    const std::vector<Case> cases = {
        {"letter.mp3", "Dear player, this is a letter and no song at all.\n", "mysong_error_not_audio"},
        {"nothing.ogg", "", "mysong_error_empty"},
        {"cut.mp3", song.substr(0, song.size() * 4 / 10), "mysong_error_truncated"},
        {"marathon.wav", wav, "mysong_error_too_long"},
        {"pause.wav", silence(6), "mysong_error_too_short"},
        {"hush.wav", silence(12), "mysong_error_no_beat"},
    };
    for (const Case& c : cases)
        put(c.file, c.bytes);
    // Makes the announced length true on disk: 44 header bytes and 57,600,000 samples. Left at its
    // header alone, the file would be a cut one and not a long one. It has to exist already, hence
    // after the loop.
    std::filesystem::resize_file(folder() / "marathon.wav", wav.size() + samples);

    openMenu();
    ASSERT_TRUE(stepUntil(allSettled));
    SongsTableView* tab = songsTab();
    ASSERT_NE(tab, nullptr);
    for (const Case& c : cases) {
        // Rows have objects only on screen: each comes to the focus line first.
        tab->tableView->ScrollToY(tab->focusPosition(tab->tableView->GetIndexAtId("my:" + c.file)), 0);
        step(2);
        GameObject* art = rowArt("my:" + c.file);
        ASSERT_NE(art, nullptr) << c.file;
        EXPECT_EQ(textAt(art, "Songer"), Language::Get(c.key)) << c.file;
        EXPECT_EQ(textAt(art, "Name"), std::filesystem::path(c.file).stem().string());
        EXPECT_NE(ChildAt(art, "IconSong/Charting/Mark"), nullptr) << c.file;
        EXPECT_FALSE(ChildAt(art, "IconSong/Play")->activeSelf()) << c.file;
    }
    EXPECT_EQ(textAt(rowArt("group_my"), "Title"), "My songs");

    // The catalogue is as it was, the cache holds no chart, and tapping a failed row plays nothing.
    EXPECT_GE(tab->tableView->GetIndexAtId("1"), 0);
    EXPECT_GE(tab->tableView->GetIndexAtId("2"), 0);
    tab->tableView->ScrollToY(0, 0);
    stepSeconds(1);
    // Tapped twice, so that a first tap which merely brought the row into focus could not hide a
    // second one that plays it.
    tap(rowArt("my:" + cases[0].file));
    tap(rowArt("my:" + cases[0].file));
    step(2);
    EXPECT_EQ(World::ActiveSceneName(), "Menu");
    for (const MySongs::Entry& entry : MySongs::Entries())
        EXPECT_FALSE(std::filesystem::exists(data / ChartWorker::ChartFileName(entry.hash))) << entry.file;
}

TEST_F(MySongsRowsTest, ARowShowsItsChartingProgressThenPlaysTheSongWhenTapped)
{
    // Shared with the charter, which runs beside the frames: halfway says that progress was
    // reported, and release lets the charter finish. Holding it there keeps the row at 42% while
    // it is examined.
    std::atomic<bool> halfway{false}, release{false};
    MySongs::SetCharter(
        [&](const std::string&, const std::function<void(float)>& progress, const std::atomic<bool>& cancel) {
            progress(0.42f);
            halfway = true;
            // Watching cancel as well lets the charter return when charting is called off before
            // release is set.
            while (!release && !cancel)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::ifstream in(std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/morning-lanterns.mid",
                             std::ios::binary);
            ChartWorker::ChartResult result;
            result.midi.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return result;
        });
    put("Sunday Drive.mp3", "the player's song");
    openMenu();
    // The flag alone says only that the charter has reported. The wait also wants nothing left
    // undrained before the row is read.
    ASSERT_TRUE(stepUntil([&] { return halfway.load() && MySongs::Undrained() == 0; }));
    step();

    GameObject* art = rowArt("my:Sunday Drive.mp3");
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(textAt(art, "Name"), "Sunday Drive");
    EXPECT_EQ(textAt(art, "IconSong/Charting/Percent"), "42%");
    EXPECT_EQ(textAt(art, "Songer"), "Charting… 42%");
    Image* fill = ComponentAt<Image>(art, "IconSong/Charting/Fill");
    ASSERT_NE(fill, nullptr);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.42f);

    release = true;
    ASSERT_TRUE(stepUntil(allSettled));
    art = rowArt("my:Sunday Drive.mp3");
    ASSERT_NE(art, nullptr);
    // On a charted row the ring is absent altogether, whereas a failed row keeps it with a mark
    // inside.
    EXPECT_EQ(ChildAt(art, "IconSong/Charting"), nullptr);
    EXPECT_TRUE(ChildAt(art, "IconSong/Play")->activeSelf());
    EXPECT_EQ(textAt(art, "Songer"), "My songs");

    // The first song row of the list is in focus: one tap plays it.
    tap(art);
    step(2);
    EXPECT_EQ(World::ActiveSceneName(), "GamePlay");
    const std::string id = MySongs::Entries().at(0).IdMusic();
    EXPECT_EQ(GameManager::dataSong.Get("IdMusic").Value(), id);
    // The chart came from a demo song, but the background must be the player's own file in the
    // folder.
    EXPECT_EQ(GameManager::dataSong.Get("BackgroundPath").Value(), (folder() / "Sunday Drive.mp3").string());
}

TEST_F(MySongsRowsTest, AFileDroppedOntoTheWindowGetsItsRowInFocus)
{
    MySongs::SetCharter([](const std::string&, const std::function<void(float)>&, const std::atomic<bool>&) {
        std::ifstream in(std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/morning-lanterns.mid",
                         std::ios::binary);
        ChartWorker::ChartResult result;
        result.midi.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return result;
    });
    put("Another.mp3", "a song already there");
    openMenu();
    ASSERT_TRUE(stepUntil(allSettled));
    SongsTableView* tab = songsTab();
    ASSERT_NE(tab, nullptr);
    // The player has moved down to the last catalogue song.
    tab->indexRowFocus = tab->tableView->GetIndexAtId("2");
    tab->setPositionRowFocus(0);
    stepSeconds(1);
    // The focus must really be on "2" before the drop, or the check after it could pass without
    // any move.
    ASSERT_EQ(tab->indexRowFocus, tab->tableView->GetIndexAtId("2"));

    // Lies beside the songs folder, not in it, so finding it in the folder later shows that the
    // drop brought it there.
    const std::filesystem::path dropped = data / "Zebra Dance.ogg";
    std::ofstream(dropped, std::ios::binary) << "a dropped song";
    App::NotifyFileDropped(dropped.string());
    stepSeconds(1.5);
    EXPECT_TRUE(std::filesystem::exists(folder() / "Zebra Dance.ogg"));
    // The index is asked for after the drop, since a new row above the catalogue shifts the
    // indices below it.
    EXPECT_EQ(tab->indexRowFocus, tab->tableView->GetIndexAtId("my:Zebra Dance.ogg"));
    ASSERT_TRUE(stepUntil(allSettled));
    EXPECT_TRUE(ChildAt(rowArt("my:Zebra Dance.ogg"), "IconSong/Play")->activeSelf());
}
