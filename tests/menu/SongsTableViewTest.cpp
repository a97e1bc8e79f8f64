// The song tab: rows from the catalogue, the lens scale, the opening on the last song played, and a tap
// on the focused song opening the run.
#include "menu/SongsTableView.h"
#include "app/progress/LevelData.h"
#include "app/scene/SceneController.h"
#include "app/store/Global.h"
#include "app/store/Stored.h"
#include "game/run/GameManager.h"
#include "platform/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The song tab is driven frame by frame from a catalogue built in memory. Tests fill
// Global::dataLoadSongs first and then call open(), because the rows are made from it at opening;
// after that they queue input and step frames until the list has settled. The expected positions
// share one geometry: row_first is 270 high, songs are 180, headings 90, and the focus line lies
// 270 below the page's top. A song is in focus when the content position equals the song's top
// minus 270.
constexpr double kFrame = 1.0 / 60.0;

// Makes one record per entry, with ids counted from 1 and StarRequired three times the id: the
// third song is "3" and needs "9".
JSONNode catalogue(const std::vector<const char*>& levels)
{
    JSONNode root = JSONNode::NewObject();
    root["isLoad"] = true; // already confirmed this run: no request
    root["date"] = "2025-06-01";
    int id = 1;
    for (const char* level : levels) {
        JSONNode record = JSONNode::NewObject();
        record["IdMusic"] = std::to_string(id);
        record["Name"] = "Song " + std::to_string(id);
        record["Songer"] = "Tambrel Studio";
        // An empty string leaves the Level key out altogether, which gives a song without a level.
        if (*level)
            record["Level"] = level;
        record["StarRequired"] = std::to_string(id * 3);
        root["data"].Add(record);
        ++id;
    }
    return root;
}

class SongsTableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs at the same time apart, and the folder is emptied first
        // so that saves left by an aborted run are not loaded. The path must be set before
        // Stored::Load() reads from it.
        data = std::filesystem::temp_directory_path() / ("tambrel-songs-" + std::to_string(getpid()));
        std::filesystem::remove_all(data);
        Device::SetDataPath(data.string());
        Log::SetQuiet(true);
        Stored::Load();
    }
    void TearDown() override
    {
        World::Clear();
        Routines::Clear();
        std::filesystem::remove_all(data);
    }

    // The tab as the menu lays it out: the list between the header and the tab bar.
    void open()
    {
        GameObject* canvas = GameObject::Create("Canvas");
        RectTransform::Of(*canvas);
        canvas->AddComponent<Canvas>();
        GameObject* page = GameObject::Create("Page", &canvas->transform());
        // The page starts 140 below the top of the screen and is 960 high. The tap positions
        // further down are worked out from these numbers.
        RectTransform::Of(*page)->Place({0.5f, 1}, {0.5f, 1}, {0, -140}, {720, 960});
        screen = SongsTableView::Create(&page->transform());
        step(2);
    }
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            App::Step(kFrame);
    }
    // Spacers and headings are included, unlike a list of songs alone, so the tests can check
    // where each heading falls.
    std::vector<std::string> ids() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < screen->tableView->GetNumRows(); ++i)
            out.push_back(screen->tableView->GetRow(i)->id);
        return out;
    }

    std::filesystem::path data;
    SongsTableView* screen = nullptr;
};

} // namespace

TEST_F(SongsTableViewTest, HeadingsComeBeforeEveryLevelAboveOne)
{
    Global::dataLoadSongs = catalogue({"1", "1", "2", "2", "3"});
    open();
    EXPECT_EQ(ids(),
              (std::vector<std::string>{"row_first", "1", "2", "group", "3", "4", "group", "5", "row_last"}));
    EXPECT_FLOAT_EQ(screen->tableView->GetRow(0)->_height, 270);
    EXPECT_FLOAT_EQ(screen->tableView->GetRow(3)->_height, 90);
    // The heading takes its stars from the first song of its level: that is song 3, and 3 * 3 = 9.
    EXPECT_EQ(screen->tableView->GetRow(3)->data.Get("StarRequired").Value(), "9");
    // Every song plays on a fresh save: the heading names its level and stars, and no lock.
    const Text* title = screen->tableView->GetRow(3)
                            ->_view->transform()
                            .GetChild(0)
                            ->Find("Title")
                            ->gameObject()
                            .GetComponent<Text>();
    EXPECT_EQ(title->text, "Level 2 \u00B7 9");
    // Row 8 is row_last. Its height lets the last song reach the focus line: 960 - 270 = 690 of
    // the page lie below that line, and 180 + 720 covers them.
    EXPECT_FLOAT_EQ(screen->tableView->GetRow(8)->_height, 720);

    // Songs without a level get no heading. The old screen is cleared before the new one is
    // opened, so only one list is alive.
    Global::dataLoadSongs = catalogue({"", "", ""});
    World::Clear();
    open();
    EXPECT_EQ(ids(), (std::vector<std::string>{"row_first", "1", "2", "3", "row_last"}));
}

TEST_F(SongsTableViewTest, TheLensScalesRowsTowardsTheFocusLine)
{
    Global::dataLoadSongs = catalogue({"1"});
    open();
    struct Case {
        float top;
        float scale;
    };
    // Tops are negative downwards, so -270 is the focus line and gives full size. The scale falls
    // evenly to 0.5 at a distance of 270 and stays there: -135 is 135 away, and 1 - 0.5 * 135 /
    // 270 = 0.75, while 10 and -600 are beyond the range.
    for (const Case& c :
         std::vector<Case>{{-270, 1}, {-135, 0.75f}, {-405, 0.75f}, {-540, 0.5f}, {10, 0.5f}, {-600, 0.5f}})
        EXPECT_FLOAT_EQ(screen->scaleAt(c.top), c.scale) << c.top;
}

TEST_F(SongsTableViewTest, TheListOpensOnTheLastSongPlayedAndFocusesIt)
{
    Global::dataLoadSongs = catalogue({"1", "1", "1", "1", "1", "1"});
    // Saved before open(), since the list picks its starting position while it opens.
    Stored::SaveDataApp("IdMusicPlayLast", JSONNode("3"));
    open();
    // Song 3 has its top at 270 + 2 * 180 = 630, and 630 - 270 = 360.
    EXPECT_FLOAT_EQ(screen->tableView->GetContentPosition(), 360);
    EXPECT_EQ(screen->tableView->GetRow(screen->indexRowFocus)->id, "3");
    // The focused row is drawn at full size.
    GameObject* art =
        &screen->tableView->GetRow(screen->indexRowFocus)->_view->transform().GetChild(0)->gameObject();
    EXPECT_NEAR(art->transform().localScale.x, 1.0f, 0.01f);
}

TEST_F(SongsTableViewTest, ATapOnTheFocusedSongOpensTheRunAndATapOnAnotherGlidesIt)
{
    World::RegisterScene("GamePlay", [] { GameObject::Create("gameplay-root"); });
    Global::dataLoadSongs = catalogue({"1", "1", "1", "1"});
    open();
    ASSERT_EQ(screen->tableView->GetRow(screen->indexRowFocus)->id, "1");
    // The page's top is 140 below the screen's; the focus line 270 below that; the next song 180 lower.
    auto tapAt = [this](float y) {
        // Pointer positions count up from the bottom of the 1280 high screen, so a distance from
        // the top is turned round: 590 becomes 690. Press and release fall in separate frames.
        Input::QueuePointer(0, {360, 1280 - y}, true);
        step();
        Input::QueuePointer(0, {360, 1280 - y}, false);
        step();
    };
    tapAt(140 + 270 + 180);
    // Forty frames, about two thirds of a second, let the glide finish before the focus is read.
    for (int i = 0; i < 40; ++i)
        step();
    EXPECT_EQ(screen->tableView->GetRow(screen->indexRowFocus)->id, "2");
    EXPECT_NEAR(screen->tableView->GetContentPosition(), 270 + 180 - 270, 0.5f);
    // No scene has been entered yet, so the first tap only moved the list.
    EXPECT_EQ(World::ActiveSceneName(), "");

    tapAt(140 + 270);
    step(2);
    EXPECT_EQ(World::ActiveSceneName(), "GamePlay");
    // The chosen song reaches the run through this static record, so it has to be the song in
    // focus and not the first one opened on.
    EXPECT_EQ(GameManager::dataSong["IdMusic"].Value(), "2");
}

TEST_F(SongsTableViewTest, TheArrowKeysAndTheWheelMoveThroughTheList)
{
    Global::dataLoadSongs = catalogue({"1", "1", "2", "2"});
    open();
    auto focused = [this] { return screen->tableView->GetRow(screen->indexRowFocus)->id; };
    ASSERT_EQ(focused(), "1");
    // The key is released after one frame, so the press counts as a single step; the 40 frames
    // then cover the glide.
    Input::QueueKey(Key::Down, true);
    step();
    Input::QueueKey(Key::Down, false);
    step(40);
    EXPECT_EQ(focused(), "2");
    // The next press skips the level heading to the third song.
    Input::QueueKey(Key::Down, true);
    step();
    Input::QueueKey(Key::Down, false);
    step(40);
    EXPECT_EQ(focused(), "3");
    Input::QueueKey(Key::Up, true);
    step();
    Input::QueueKey(Key::Up, false);
    step(40);
    EXPECT_EQ(focused(), "2");

    // Two notches towards the user move the content on; the list then settles on a song.
    const float before = screen->tableView->GetContentPosition();
    Input::QueueScroll({360, 640}, {0, -2});
    step();
    // Read after a single frame, before the list settles: each notch moves 60, so about 180
    // becomes about 300.
    EXPECT_FLOAT_EQ(screen->tableView->GetContentPosition(), before + 120);
    // Two seconds are enough for the list to come to rest, past the heading, on song 3.
    step(120);
    EXPECT_EQ(focused(), "3");
    EXPECT_NEAR(screen->tableView->GetContentPosition(), screen->focusPosition(screen->indexRowFocus), 0.5f);
}

TEST_F(SongsTableViewTest, APlayedSongShowsItsStarsAndANewOneItsBadge)
{
    Global::dataLoadSongs = catalogue({"1", "1", "1"});
    LevelData::Load();
    LevelData::setIsPlay("2");
    LevelData::setScoreStar("2", 2, 300);
    LevelData::setIsPlay("2"); // a song counts as played once it has a score
    open();
    // Rows are looked up by id because row_first and headings shift the indices away from the song
    // numbers.
    auto art = [this](const std::string& id) {
        return &screen->tableView->GetRow(screen->tableView->GetIndexAtId(id))
                    ->_view->transform()
                    .GetChild(0)
                    ->gameObject();
    };
    auto part = [](GameObject* root, const char* path) {
        return &root->transform().Find(path)->gameObject();
    };
    GameObject* played = art("2");
    EXPECT_TRUE(part(played, "Star")->activeSelf());
    EXPECT_FALSE(part(played, "New")->activeSelf());
    // The first star's colour serves as the lit colour, so the test holds whatever tint is used:
    // with two stars earned, the second matches it and the third does not.
    const Color on = part(played, "Star/star1")->GetComponent<Image>()->color;
    EXPECT_EQ(part(played, "Star/star2")->GetComponent<Image>()->color, on);
    EXPECT_NE(part(played, "Star/star3")->GetComponent<Image>()->color, on);
    GameObject* fresh = art("3");
    EXPECT_FALSE(part(fresh, "Star")->activeSelf());
    EXPECT_TRUE(part(fresh, "New")->activeSelf());
}

TEST_F(SongsTableViewTest, ANameOfAnyLengthStaysOnItsCard)
{
    JSONNode songs = catalogue({"1", "1"});
    songs["data"][0]["Name"] =
        "A song title dropped in by a player, far longer than any card could ever hold";
    songs["data"][0]["Songer"] = "Someone whose name is very nearly as long as the title itself, really";
    // Thai is written without spaces between words, so this name cannot be shortened at a word
    // break.
    songs["data"][1]["Name"] = "ความยาวของชื่อเพลงที่ยาวมากจนไม่พอดีกับการ์ดของรายการเพลงเลยแม้แต่น้อย";
    Global::dataLoadSongs = songs;
    open();
    for (const char* id : {"1", "2"}) {
        SCOPED_TRACE(id);
        GameObject* art = &screen->tableView->GetRow(screen->tableView->GetIndexAtId(id))
                               ->_view->transform()
                               .GetChild(0)
                               ->gameObject();
        for (const char* part : {"Name", "Songer"}) {
            Text* text = art->transform().Find(part)->gameObject().GetComponent<Text>();
            const TextLayout& drawn = text->layout();
            // Both checks are needed: a name wrapped onto a second line could pass the width check
            // alone.
            EXPECT_EQ(drawn.lines.size(), 1u) << part;
            EXPECT_LE(drawn.width, text->rectTransform().rect().width) << part;
        }
    }
}
