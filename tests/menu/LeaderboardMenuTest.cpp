// The menu's leaderboards against a loopback server: the top list's pages, the player's own row, a
// row touch opening the song ranking screen (and a row without a song doing nothing), the screen
// starting over each time it is shown, the back key closing it, and a refresh cancelling a page.
#include "Library/webservice/WebServiceFixture.h"

#include "app/ranking/RankingWidgets.h"
#include "app/scene/EventManager.h"
#include "app/scene/SceneController.h"
#include "app/store/Global.h"
#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "menu/LeaderboardMenuTableView.h"
#include "menu/ListRankTableView.h"
#include "menu/MenuScene.h"
#include "menu/UIListRank.h"
#include "menu/UIMenu.h"
#include "platform/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/device/Resources.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace platform;
using namespace webservice_test;

namespace {

// The path is relative to the Canvas object, the form that find() takes.
constexpr const char* kPage = "Tabs/TabContent/leaderboard/ListArea/LeaderboardMenuTableView";

// The value of key in a raw query text ("" when absent).
std::string queryValue(const std::string& query, const std::string& key)
{
    const std::string needle = key + "=";
    size_t at = 0;
    while ((at = query.find(needle, at)) != std::string::npos) {
        // A match inside a longer key is passed over. For "type" in "subtype=a&type=all" the first
        // match, at 3, follows a "b", so the search goes on from 8 and stops at 10, after the "&",
        // giving "all".
        if (at == 0 || query[at - 1] == '&') {
            const size_t start = at + needle.size();
            // For the last value find gives npos, and npos - start is still more than what is
            // left, so substr stops at the end of the text.
            return query.substr(start, query.find('&', start) - start);
        }
        at += needle.size();
    }
    return "";
}

// Builds one list entry as JSON text. Without idMusic the keys IdMusic, Name and Songer are left
// out altogether, which makes an entry that names no song. The texts go in unescaped, so a name
// must not hold a quote or a backslash.
std::string entry(const char* userId, const char* name, int score, const char* idMusic = nullptr)
{
    std::string text = std::string(R"({"UserId":")") + userId + R"(","FullName":")" + name + R"(","Score":)" +
                       std::to_string(score);
    if (idMusic)
        text += std::string(R"(,"IdMusic":")") + idMusic + R"(","Name":"Song )" + idMusic +
                R"(","Songer":"Tambrel Studio")";
    return text + "}";
}

// Entries enough to fill more than the page, so the list does not ask for more by itself.
std::string fullPage(int count)
{
    std::string rows;
    for (int i = 0; i < count; ++i)
        rows += (i ? "," : "") + entry(std::to_string(100 + i).c_str(), "Player", 500 - i, "1");
    return rows;
}

// Runs the real menu scene against the fixture's loopback server. A test sets the reply under
// "sv2", opens the list, steps frames until the answer is in, then compares the rows and the
// requests the server recorded. A reply stays set for later requests, so one can serve both the
// top list and a song's ranking.
class LeaderboardMenuTest : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        Resources::SetAssetsPath(std::string(TAMBREL_SOURCE_DIR) + "/assets");
        Stored::Load();
        Language::SetLanguage("en");
        // Both song lists are given as loaded and empty, since these tests take their songs from
        // the leaderboard entries alone.
        Global::dataLoadSongs = JSONNode::Parse(R"({"isLoad":true,"data":[]})");
        Global::dataLoadSongsAdventure = JSONNode::Parse(R"({"isLoad":true,"data":[]})");
        SceneController::RegisterScene("Menu", BuildMenuScene);
        InitServers();
    }
    void TearDown() override
    {
        // The scene and its routines go first, while the base fixture they were started under
        // still stands; the base is torn down last.
        World::Clear();
        Routines::Clear();
        EventSystem::Reset();
        Resources::SetAssetsPath("");
        WebServiceFixture::TearDown();
    }

    static void step() { App::Step(1.0 / 60.0); }
    // Steps frames until done() holds, or gives false after 20 seconds of real time. The limit is
    // on the real clock because replies come over a socket, while each step moves the game by a
    // fixed 1/60 s. The condition is looked at before the first step, so one that already holds
    // costs no frame.
    static bool until(const std::function<bool()>& done)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            step();
            // The short sleep lets the server's reply arrive instead of spinning through game
            // time.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The menu on its leaderboard tab, once the top list's first page is on screen.
    LeaderboardMenuTableView* openTopList()
    {
        JSONNode parameters = JSONNode::NewObject();
        parameters.Set("tab", JSONNode("leaderboard"));
        SceneController::GotoScene("Menu", parameters);
        step();
        step();
        LeaderboardMenuTableView* list = find(kPage)->GetComponent<LeaderboardMenuTableView>();
        // isLoading is also false before a request has begun, so leaving the first page is needed
        // as well to know that a reply was taken in. EXPECT is used because ASSERT cannot stand in
        // a function that returns a value.
        EXPECT_TRUE(until([&] { return !list->isLoading && !list->isFirstPage(); }));
        for (int i = 0; i < 30; ++i)
            step(); // the tab's fade-in
        return list;
    }

    // Looks below the Canvas only and gives null when the canvas or a part of the path is absent.
    static GameObject* find(const std::string& path)
    {
        GameObject* canvas = GameObject::Find("Canvas");
        Transform* t = canvas ? canvas->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }

    // Press and release go into separate frames, so the input is seen as a touch that begins and
    // then ends. Corners 0 and 2 lie opposite each other, so their mean is the centre. A null
    // target fails the test but returns from this helper alone.
    static void tap(GameObject* target)
    {
        ASSERT_NE(target, nullptr);
        const auto corners = RectTransform::Of(*target)->GetWorldCorners();
        const Vector2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
        Input::QueuePointer(0, centre, true);
        step();
        Input::QueuePointer(0, centre, false);
        step();
    }

    // The template drawn in row i of a list.
    static GameObject* rowArt(Plugins::TableView::TableView& table, int i)
    {
        // A row may have no view, or a view with nothing drawn in it; both give null, which textAt
        // turns into "<missing>".
        GameObject* view = table.GetRow(i)->_view.get();
        return view && view->transform().childCount() > 0 ? &view->transform().GetChild(0)->gameObject()
                                                          : nullptr;
    }
    static std::string textAt(GameObject* art, const char* path)
    {
        Transform* t = art ? art->transform().Find(path) : nullptr;
        return t ? t->gameObject().GetComponent<Text>()->text : "<missing>";
    }

    // Filters everything the server has recorded so far, so counts grow over a test and are
    // compared with earlier ones.
    std::vector<Hit> hitsOf(const std::string& action)
    {
        std::vector<Hit> out;
        for (const Hit& h : api.Hits())
            if (queryValue(h.query, "action") == action)
                out.push_back(h);
        return out;
    }
};

} // namespace

TEST_F(LeaderboardMenuTest, TheTopListPagesByLimitStartUntilAReplyHasNoLimit)
{
    // One entry and fullPage(19) make 20, matching the limit in the reply; limitStart then moves
    // from 0 to 20, where the next page begins.
    api.reply("sv2", {200, R"({"limit":20,"list_data":[)" + entry("11", "Mira", 900, "1") + "," +
                               fullPage(19) + "]}"});
    LeaderboardMenuTableView* list = openTopList();
    ASSERT_EQ(list->tableView->GetNumRows(), 20);
    EXPECT_EQ(list->limitStart, 20);
    std::vector<Hit> hits = hitsOf("get_top_leaderboard");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].method, "GET");
    EXPECT_EQ(queryValue(hits[0].query, "type"), "all");
    EXPECT_EQ(queryValue(hits[0].query, "limitStart"), "0");
    GameObject* first = rowArt(*list->tableView, 0);
    EXPECT_EQ(textAt(first, "Rank"), "#1");
    EXPECT_EQ(textAt(first, "FullName"), "Mira");
    EXPECT_EQ(textAt(first, "Score"), "900");
    EXPECT_EQ(textAt(first, "NameSong"), "Song 1");
    EXPECT_EQ(textAt(first, "Songer"), "Tambrel Studio");
    EXPECT_EQ(textAt(first, "Avatar/Initial"), "M");
    EXPECT_EQ(textAt(rowArt(*list->tableView, 1), "Rank"), "#2");

    // The last page: appended under the first, and no page after it.
    api.reply("sv2", {200, R"({"list_data":[)" + entry("13", "Ines", 700, "3") + "]}"});
    // The argument chooses the page: false goes on from limitStart, true starts over. The result
    // tells whether a request was started.
    ASSERT_TRUE(list->loadDataFromServer(false));
    ASSERT_TRUE(until([&] { return !list->isLoading; }));
    hits = hitsOf("get_top_leaderboard");
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(queryValue(hits[1].query, "limitStart"), "20");
    ASSERT_EQ(list->tableView->GetNumRows(), 21);
    EXPECT_EQ(list->tableView->GetRow(20)->data.Get("FullName").Value(), "Ines");
    // A reply without a limit sets limitStart to -1. From then on asking for a further page gives
    // false and sends nothing, so the server's count stays at 2.
    EXPECT_EQ(list->limitStart, -1);
    EXPECT_FALSE(list->loadDataFromServer(false));
    EXPECT_EQ(hitsOf("get_top_leaderboard").size(), 2u);

    // A refresh starts again from the first page.
    api.reply("sv2", {200, R"({"list_data":[)" + entry("14", "Sol", 600, "4") + "]}"});
    // The -1 left by the last page does not hold back a refresh, and its reply replaces the 21
    // rows instead of adding to them.
    ASSERT_TRUE(list->loadDataFromServer(true));
    ASSERT_TRUE(until([&] { return !list->isLoading; }));
    EXPECT_EQ(queryValue(hitsOf("get_top_leaderboard").back().query, "limitStart"), "0");
    ASSERT_EQ(list->tableView->GetNumRows(), 1);
    EXPECT_EQ(list->tableView->GetRow(0)->data.Get("FullName").Value(), "Sol");
}

TEST_F(LeaderboardMenuTest, ScrollingToTheEndAsksForTheNextPage)
{
    api.reply("sv2", {200, R"({"limit":20,"list_data":[)" + fullPage(20) + "]}"});
    LeaderboardMenuTableView* list = openTopList();
    // Still one request after the idle frames of openTopList: a full page keeps the list from
    // asking until it is scrolled.
    EXPECT_EQ(hitsOf("get_top_leaderboard").size(), 1u);
    EXPECT_EQ(list->limitStart, 20);
    api.reply("sv2", {200, R"({"list_data":[)" + entry("200", "Last", 10, "1") + "]}"});
    list->tableView->ScrollBottom(0);
    // Waiting for !isLoading alone could pass before the scroll has started its request;
    // limitStart reaches -1 only once the last page is in.
    ASSERT_TRUE(until([&] { return list->limitStart == -1 && !list->isLoading; }));
    EXPECT_EQ(queryValue(hitsOf("get_top_leaderboard").back().query, "limitStart"), "20");
    EXPECT_EQ(list->tableView->GetNumRows(), 21);
}

TEST_F(LeaderboardMenuTest, ThePlayersOwnRowIsHighlightedInBothLists)
{
    JSONNode user = JSONNode::Parse(R"({"UserId":"12","UserName":"tobiah","FullName":"Tobiah"})");
    Stored::SaveDataApp("User", user);
    api.reply("sv2", {200, R"({"list_data":[)" + entry("11", "Mira", 900, "1") + "," +
                               entry("12", "Tobiah", 800, "1") + "]}"});
    LeaderboardMenuTableView* list = openTopList();
    auto rim = [](GameObject* art) { return art->GetComponent<Image>()->color; };
    EXPECT_EQ(rim(rowArt(*list->tableView, 0)), RankingWidgets::kRim);
    EXPECT_EQ(rim(rowArt(*list->tableView, 1)), RankingWidgets::kOwnRim);

    // Another player signs in: the highlight follows at once.
    Stored::SaveDataApp("User", JSONNode::Parse(R"({"UserId":"11","UserName":"mira","FullName":"Mira"})"));
    // No frame is stepped between the event and the checks, so the rows must be recoloured while
    // the event is dispatched.
    EventManager::DispatchEvent("login");
    EXPECT_EQ(rim(rowArt(*list->tableView, 0)), RankingWidgets::kOwnRim);
    EXPECT_EQ(rim(rowArt(*list->tableView, 1)), RankingWidgets::kRim);
    // Tobiah is signed in again because the ranking checks below expect his row to be the
    // highlighted one.
    Stored::SaveDataApp("User", user);
    EventManager::DispatchEvent("login");

    tap(&list->tableView->GetRow(1)->_view->transform().GetChild(0)->gameObject());
    ListRankTableView* rank =
        find("UIListRank/ListArea/ListRankTableView")->GetComponent<ListRankTableView>();
    ASSERT_TRUE(until([&] { return !rank->isLoading && !rank->isFirstPage(); }));
    // The ranking has a header in row 0, so the two entries make three rows and each sits one
    // lower than in the top list: Tobiah moves from row 1 to row 2.
    ASSERT_EQ(rank->tableView->GetNumRows(), 3);
    EXPECT_EQ(rim(rowArt(*rank->tableView, 1)), RankingWidgets::kRim);
    EXPECT_EQ(rim(rowArt(*rank->tableView, 2)), RankingWidgets::kOwnRim);
}

TEST_F(LeaderboardMenuTest, ARowOpensItsSongsRankingAndTheBackKeyClosesIt)
{
    // The third entry is built without a song id, for the touch that must do nothing.
    api.reply("sv2", {200, R"({"list_data":[)" + entry("11", "Mira", 900, "1") + "," +
                               entry("12", "Tobiah", 800, "3") + "," + entry("13", "Ines", 700) + "]}"});
    LeaderboardMenuTableView* list = openTopList();
    UIListRank* screen = find("UIListRank")->GetComponent<UIListRank>();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->isShowing());

    // An entry that names no song opens nothing.
    tap(rowArt(*list->tableView, 2));
    EXPECT_FALSE(screen->isShowing());
    EXPECT_TRUE(UIMenu::Instance->gameObject().activeSelf());

    struct Case {
        int row;
        const char* idMusic;
        const char* songName;
    };
    // Two rows with different songs are opened in turn, so a song or rows kept from the first
    // showing would fail the second.
    for (const Case& c : std::vector<Case>{{1, "3", "Song 3"}, {0, "1", "Song 1"}}) {
        SCOPED_TRACE(c.idMusic);
        // Counted before the tap, so that each showing can be checked to send exactly one request.
        const size_t asked = hitsOf("get_scores_by_music2").size();
        tap(rowArt(*list->tableView, c.row));
        ASSERT_TRUE(screen->isShowing());
        EXPECT_FALSE(UIMenu::Instance->gameObject().activeSelf());
        EXPECT_EQ(ListRankTableView::dataSong.Get("IdMusic").Value(), c.idMusic);
        ListRankTableView* rank = screen->listRankTableView.get();
        // Each showing starts from the header alone and the first page.
        ASSERT_GE(rank->tableView->GetNumRows(), 1);
        EXPECT_EQ(rank->tableView->GetRow(0)->id, "row_first");
        ASSERT_TRUE(until([&] { return !rank->isLoading && !rank->isFirstPage(); }));
        const std::vector<Hit> hits = hitsOf("get_scores_by_music2");
        ASSERT_EQ(hits.size(), asked + 1);
        EXPECT_EQ(queryValue(hits.back().query, "IdMusic"), c.idMusic);
        EXPECT_EQ(queryValue(hits.back().query, "type"), "all");
        EXPECT_EQ(queryValue(hits.back().query, "limitStart"), "0");
        // The header, then the entries ranked from 1 (the reply is the same list the top list got).
        ASSERT_EQ(rank->tableView->GetNumRows(), 4);
        EXPECT_FLOAT_EQ(rank->tableView->GetRow(0)->_height, ListRankTableView::kRowFirstHeight);
        EXPECT_EQ(textAt(rowArt(*rank->tableView, 0), "NameSong"), c.songName);
        EXPECT_EQ(textAt(rowArt(*rank->tableView, 1), "Rank"), "#1");
        EXPECT_EQ(textAt(rowArt(*rank->tableView, 1), "FullName"), "Mira");
        EXPECT_EQ(textAt(rowArt(*rank->tableView, 3), "Rank"), "#3");

        // The back key closes the screen and brings the menu back; the menu stays open.
        EventManager::DispatchEvent("backPressed");
        step();
        EXPECT_FALSE(screen->isShowing());
        EXPECT_TRUE(UIMenu::Instance->gameObject().activeSelf());
        // activeInHierarchy also covers the parents, so this shows that the leaderboard tab itself
        // is still the one open.
        EXPECT_TRUE(find(kPage)->activeInHierarchy());
    }
}

TEST_F(LeaderboardMenuTest, TheCloseButtonClosesTheSongRanking)
{
    api.reply("sv2", {200, R"({"list_data":[)" + entry("11", "Mira", 900, "1") + "]}"});
    LeaderboardMenuTableView* list = openTopList();
    tap(rowArt(*list->tableView, 0));
    UIListRank* screen = find("UIListRank")->GetComponent<UIListRank>();
    ASSERT_TRUE(screen->isShowing());
    // The close button is pressed without waiting for the ranking's page, so the screen has to
    // close whether or not its reply has come.
    tap(find("UIListRank/Bar/ButtonClose"));
    EXPECT_FALSE(screen->isShowing());
    EXPECT_TRUE(UIMenu::Instance->gameObject().activeSelf());
}

TEST_F(LeaderboardMenuTest, ARefreshCancelsThePageInFlight)
{
    api.reply("sv2", {200, R"({"list_data":[)" + entry("11", "Mira", 900, "1") + "]}"});
    LeaderboardMenuTableView* list = openTopList();
    Gate& gate = api.NewGate();
    // This reply is held back at the gate until gate.open(), which keeps the refresh below in
    // flight.
    api.reply("sv2", {200, R"({"list_data":[)" + entry("21", "Stale", 1, "1") + "]}", &gate});
    ASSERT_TRUE(list->loadDataFromServer(true));
    EXPECT_FALSE(list->loadDataFromServer(false)); // one page at a time
    // The server must have the second request before the reply is changed; otherwise the first
    // refresh could be given the "Fresh" list and nothing would be held.
    ASSERT_TRUE(until([&] { return hitsOf("get_top_leaderboard").size() == 2; }));
    api.reply("sv2", {200, R"({"list_data":[)" + entry("31", "Fresh", 2, "1") + "," +
                               entry("32", "Too", 1, "1") + "]}"});
    // A refresh is accepted while a page is loading, unlike the request for a further page refused
    // above.
    ASSERT_TRUE(list->loadDataFromServer(true));
    ASSERT_TRUE(until([&] { return !list->isLoading; }));
    // Opened only after the fresh list is in, so the held reply comes last, when it could do harm
    // by replacing or adding rows.
    gate.open();
    // Sixty frames with 2 ms pauses leave at least 120 ms of real time for the late reply to
    // arrive and be ignored.
    for (int i = 0; i < 60; ++i) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The stale list has one entry and the fresh one two, so replacing would leave 1 row and
    // appending 3.
    ASSERT_EQ(list->tableView->GetNumRows(), 2);
    EXPECT_EQ(list->tableView->GetRow(0)->data.Get("FullName").Value(), "Fresh");
}
