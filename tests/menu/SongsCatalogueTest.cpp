// The song tab against the game's server: one catalogue request a run, an unchanged catalogue kept, a
// new one shown and cached, and a server that cannot be reached leaving the cached list as it is.
#include "Library/webservice/WebServiceFixture.h"

#include "Library/libFile.h"
#include "app/dialogs/UIAlert.h"
#include "app/store/Global.h"
#include "app/store/Stored.h"
#include "menu/SongsTableView.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace webservice_test;

namespace {

// The tests seed Global::dataLoadSongs, script the test server's replies, build the song tab with
// open() and run frames until the load ends. Results are read from the table's rows, the hits
// counted per server and the isLoad flag in the global catalogue. That flag decides whether a
// visit sends a request: the seed has it false, so the first open() of a test asks the server.
// Servers and replies must therefore be set up before open().
JSONNode cachedCatalogue()
{
    return JSONNode::Parse(R"({"isLoad":false,"date":"2025-06-01","data":[)"
                           R"({"IdMusic":"1","Name":"Morning Lanterns","Level":"1"},)"
                           R"({"IdMusic":"2","Name":"Copper Road","Level":"1"}]})");
}

class SongsCatalogueTest : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        Stored::Load();
        // Assigned after Stored::Load(), so whatever the store leaves in the catalogue is replaced
        // and each test starts from the same two unconfirmed songs.
        Global::dataLoadSongs = cachedCatalogue();
    }
    void TearDown() override
    {
        // The screen and its routines go before the base fixture is torn down, so neither carries
        // on into the next test.
        World::Clear();
        Routines::Clear();
        WebServiceFixture::TearDown();
    }
    SongsTableView* open()
    {
        // Clearing first lets a test call open() again as a second visit; the pointer from the
        // earlier call must not be used after that.
        World::Clear();
        GameObject* canvas = GameObject::Create("Canvas");
        RectTransform::Of(*canvas);
        canvas->AddComponent<Canvas>();
        GameObject* page = GameObject::Create("Page", &canvas->transform());
        RectTransform::Of(*page)->Place({0.5f, 1}, {0.5f, 1}, {0, -140}, {720, 960});
        UIAlert::Create(&canvas->transform());
        SongsTableView* screen = SongsTableView::Create(&page->transform());
        Frame(0);
        return screen;
    }
    // Spacer and heading rows carry no IdMusic, so a table of row_first, 7, group, 8, row_last
    // gives {"7", "8"}.
    static std::vector<std::string> songIds(SongsTableView* screen)
    {
        std::vector<std::string> out;
        for (int i = 0; i < screen->tableView->GetNumRows(); ++i)
            if (screen->tableView->GetRow(i)->data.HasKey("IdMusic"))
                out.push_back(screen->tableView->GetRow(i)->id);
        return out;
    }
};

} // namespace

TEST_F(SongsCatalogueTest, AnUnchangedCatalogueIsKeptAndNotAskedForAgainInTheSameRun)
{
    InitServers();
    api.reply("sv2", {200, R"({"date":"2025-06-01"})"});
    SongsTableView* screen = open();
    ASSERT_TRUE(RunUntil([&] { return !screen->isLoading; }));
    EXPECT_EQ(api.HitCount("sv2"), 1);
    // The request carries the date of the cached catalogue; the reply repeats that date without a
    // list, which counts as unchanged.
    EXPECT_NE(api.Hits()[0].query.find("date_last=2025-06-01"), std::string::npos);
    EXPECT_TRUE(Global::dataLoadSongs["isLoad"].AsBool());
    EXPECT_EQ(songIds(screen), (std::vector<std::string>{"1", "2"}));

    // The next visit of the menu in this run shows the same list and sends nothing.
    screen = open();
    Advance(1);
    EXPECT_EQ(api.HitCount("sv2"), 1);
    EXPECT_EQ(songIds(screen), (std::vector<std::string>{"1", "2"}));
}

TEST_F(SongsCatalogueTest, ANewCatalogueIsShownAndCached)
{
    InitServers();
    api.reply("sv2", {200, R"({"date":"2025-07-01","list_data":[)"
                           R"({"IdMusic":"7","Name":"Neon Tide","Level":"1"},)"
                           R"({"IdMusic":"8","Name":"Skyline Sprint","Level":"2","StarRequired":"3"}]})"});
    SongsTableView* screen = open();
    ASSERT_TRUE(RunUntil([&] { return !screen->isLoading; }));
    EXPECT_EQ(songIds(screen), (std::vector<std::string>{"7", "8"}));
    // Row 0 is row_first and row 1 is song 7, so the heading for level 2 lands at 2, ahead of song
    // 8.
    EXPECT_EQ(screen->tableView->GetIndexAtId("group"), 2);
    EXPECT_FLOAT_EQ(screen->tableView->GetContentPosition(), 0);
    JSONNode cached = Library::libFile::LoadFileJson(Stored::filenameDataSongs);
    // The whole text is compared, so the order of keys matters too. The reply's list_data is
    // stored under data, and limit is null because the reply has none.
    EXPECT_EQ(cached.ToString(),
              R"({"isLoad":true,"date":"2025-07-01","limit":null,"data":[)"
              R"({"IdMusic":"7","Name":"Neon Tide","Level":"1"},)"
              R"({"IdMusic":"8","Name":"Skyline Sprint","Level":"2","StarRequired":"3"}]})");
}

TEST_F(SongsCatalogueTest, AServerThatCannotBeReachedLeavesTheCachedListWithoutADialog)
{
    InitServers();
    api.reply("sv2", {500, "down"});
    api.reply("sv1", {500, "down"});
    SongsTableView* screen = open();
    ASSERT_TRUE(RunUntil([&] { return !screen->isLoading; }));
    EXPECT_EQ(songIds(screen), (std::vector<std::string>{"1", "2"}));
    // The flag stays false after a failure, so the catalogue does not pass for confirmed.
    EXPECT_FALSE(Global::dataLoadSongs["isLoad"].AsBool());
    EXPECT_FALSE(UIAlert::IsShowing());
}

TEST_F(SongsCatalogueTest, ALoadThatStopsAtTheConfirmedCatalogueLeavesNothingLoading)
{
    // The first request hangs; meanwhile the catalogue is confirmed (another visit of the list in
    // this run), and the list loads again: the hung request is cancelled, none is sent, and the
    // list no longer counts as loading.
    InitServers();
    Gate& gate = api.NewGate();
    api.reply("sv2", {200, R"({"date":"2025-06-01"})", &gate});
    SongsTableView* screen = open();
    ASSERT_TRUE(RunUntil([&] { return api.HitCount("sv2") == 1; }));
    EXPECT_TRUE(screen->isLoading);
    Global::dataLoadSongs.Set("isLoad", JSONNode(true));
    // False means that no request was started.
    EXPECT_FALSE(screen->loadDataFromServer());
    EXPECT_FALSE(screen->isLoading);
    // Only now may the held reply go out; the second that follows gives it time to do damage if
    // the cancelled request were still heard.
    gate.open();
    Advance(1);
    EXPECT_FALSE(screen->isLoading);
    EXPECT_EQ(api.HitCount("sv2"), 1);
    EXPECT_EQ(songIds(screen), (std::vector<std::string>{"1", "2"}));
}
