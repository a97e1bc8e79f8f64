// The result screen's ranking against a loopback server: a guest's GET with the run's score, the own
// rank as sent (">10k" from 10000), the empty state, pages by "limitStart", a signed-in player's
// score sent once in a POST (again after a failed send), a guest signing in from the send button,
// an adventure level's request, and a guest's score taking its place above the board's rows.
#include "GameSceneFixture.h"

#include "Library/WebService.h"
#include "Library/webservice/ApiServer.h"
#include "app/progress/LevelData.h"
#include "app/progress/LevelDataAdventure.h"
#include "app/services/UserController.h"
#include "app/startup/Init.h"
#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "game/ranking/LeaderboardTableView.h"
#include "game/screens/UIManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <chrono>
#include <thread>

using namespace gametest;
using namespace platform;
using namespace webservice_test;
using Library::WebService;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A query or form text as its ordered fields, values still encoded.
Fields fieldsOf(const std::string& text)
{
    // Empty text gives no fields. "a=1&b" gives {"a","1"} and {"b",""}, and a trailing "&" adds
    // nothing, because the loop ends once `at` reaches the end.
    Fields out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('&', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(at, end - at);
        const size_t eq = pair.find('=');
        // Without a "=" `eq` is npos, so the first substr takes the whole piece as the key and the
        // value is left empty.
        out.emplace_back(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
        at = end + 1;
    }
    return out;
}

// The first field with the key wins. "<absent>" tells a key that was not sent from one sent with
// an empty value, which reads as "".
std::string valueOf(const Fields& fields, const std::string& key)
{
    for (const auto& [k, v] : fields)
        if (k == key)
            return v;
    return "<absent>";
}

// Keeps the order in which the fields were sent, so a test can check the order of a form as well
// as its keys.
std::vector<std::string> keysOf(const Fields& fields)
{
    std::vector<std::string> keys;
    for (const auto& field : fields)
        keys.push_back(field.first);
    return keys;
}

// The rows come without the surrounding brackets, so the caller can put them into any reply.
// Scores fall as ids rise: entries(2, 4) gives players 4 and 5 with 4996 and 4995.
std::string entries(int count, int first = 1)
{
    std::string rows;
    for (int i = first; i < first + count; ++i)
        rows += std::string(i > first ? "," : "") + R"({"UserId":")" + std::to_string(i) +
                R"(","FullName":"Player )" + std::to_string(i) + R"(","Score":)" + std::to_string(5000 - i) +
                "}";
    return rows;
}

// A test first sets the server's replies, then calls finish(), which fills `ui` and `ranking` for
// the scene it has just opened. Both are null before that, and a test that clears the world must
// call finish() again before it uses them.
class ResultRanking : public GameScene {
public:
    ApiServer api;
    UIManager* ui = nullptr;
    LeaderboardTableView* ranking = nullptr;

    void SetUp() override
    {
        GameScene::SetUp();
        Init::LoadStores();
        // The tests compare shown words such as "You", so the language is fixed here.
        Language::SetLanguage("en");
        // Both server entries lead to the one loopback server under different paths. A test that
        // wants a load to fail sets a failing reply for "sv2" and for "sv1"; for a success a reply
        // from "sv2" is enough.
        WebService::Init("zuzavaravud", std::vector<WebService::HttpServerInfo>{{0, api.base("sv2"), "sv2"},
                                                                                {1, api.base("sv1"), "sv1"}});
    }

    // Writes the stored user record directly, with no request to the server. The tests look for
    // these same values in the form that is sent later, so a change here must be made there too.
    static void signIn()
    {
        Stored::SaveDataApp("User", JSONNode::Parse(R"({"UserId":"42","UserName":"mira","FullName":"Mira",)"
                                                    R"("Pwd":"token-1","Fb_Id":"","Role":"0"})"));
    }

    // Plays nothing: the course is built, then the run ends with this score and stars.
    void finish(const std::string& id, int score, int stars, bool adventure = false)
    {
        // The callback hands the song record to the scene being opened. "isAdventure" is set just
        // for adventure levels and is otherwise left as it was.
        open(steadyLandings(), [&] {
            GameManager::dataSong.Set("IdMusic", JSONNode(id));
            if (adventure)
                GameManager::dataSong.Set("isAdventure", JSONNode(true));
        });
        ASSERT_TRUE(stepUntil(courseReady, 600));
        ui = UIManager::Instance;
        // Score and stars must be in place before the screen is shown, because the ranking's first
        // request carries them.
        ui->totalScore = score;
        ui->numStars = stars;
        ui->ShowUIComplete();
        step();
        ranking = ui->uiComplete->transform()
                      .Find("Ranking/Leaderboard/ListArea/LeaderboardTableView")
                      ->gameObject()
                      .GetComponent<LeaderboardTableView>();
        ASSERT_NE(ranking, nullptr);
        // waitIdle() returns at once when nothing is loading, so the first request has to be under
        // way by now. The frame stepped above comes before this check for that reason.
        ASSERT_TRUE(waitIdle());
    }

    // The reply comes over a real socket, so the limit is 20 seconds of real time and not of game
    // time. Returns false when the load is still running at the limit.
    bool waitIdle()
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ranking->isLoading) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            // Frames must go on while waiting so the game can take in the reply; the short sleep
            // leaves the server's thread time to answer.
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // True means that a request was started and came to an end, not that the server accepted it: a
    // 500 reply still gives true. The wait comes first in the condition, so it also runs when
    // nothing was sent.
    bool reload(bool isRefresh = true)
    {
        const bool sent = ranking->loadDataFromServer(isRefresh);
        return waitIdle() && sent;
    }

    std::string ownText(const char* child) const
    {
        return ranking->groupSubmitScore->transform().Find(child)->gameObject().GetComponent<Text>()->text;
    }
    bool sendButtonShown() const { return ranking->buttonSend->activeSelf(); }
    bool emptyShown() const { return ranking->textBeFirstSendScore->activeSelf(); }
    // Rows count from 0, while the shown places count from 1. The labels sit under the first child
    // of the row's view.
    std::string rowText(int i, const char* child) const
    {
        GameObject* view = ranking->tableView->GetRow(i)->_view.get();
        return view->transform().GetChild(0)->Find(child)->gameObject().GetComponent<Text>()->text;
    }
    // Returns a copy, so a hit kept by a test stays as it was when more requests arrive. At least
    // one request must have been made.
    Hit lastHit() { return api.Hits().back(); }
};

} // namespace

TEST_F(ResultRanking, AGuestAsksWithTheRunsScoreAndSeesItsRankAndTheSendButton)
{
    api.reply("sv2", {200, R"({"rank":3,"list_data":[)" + entries(2) + "]}"});
    finish("2", 1234, 2);
    // Showing the screen makes exactly one request: the first server answered, so no second one is
    // asked.
    ASSERT_EQ(api.Hits().size(), 1u);
    const Hit hit = lastHit();
    EXPECT_EQ(hit.method, "GET");
    const Fields query = fieldsOf(hit.query);
    EXPECT_EQ(valueOf(query, "action"), "get_scores_by_music");
    EXPECT_EQ(valueOf(query, "limitStart"), "0");
    EXPECT_EQ(valueOf(query, "IdMusic"), "2");
    EXPECT_EQ(valueOf(query, "Score"), "1234");
    EXPECT_EQ(valueOf(query, "UserId"), "<absent>");

    EXPECT_EQ(ownText("FullName"), "You");
    EXPECT_EQ(ownText("Score"), "1234");
    // The rank is the reply's. Third place lies below both rows, so they keep #1 and #2.
    EXPECT_EQ(ownText("TextIndex"), "#3");
    EXPECT_TRUE(sendButtonShown());
    EXPECT_FALSE(emptyShown());
    ASSERT_EQ(ranking->tableView->GetNumRows(), 2);
    EXPECT_EQ(ranking->tableView->GetRow(1)->id, "2");
    EXPECT_FLOAT_EQ(ranking->tableView->GetRow(1)->_height, 90);
    EXPECT_EQ(rowText(0, "TextIndex"), "#1");
    EXPECT_EQ(rowText(1, "TextIndex"), "#2");
    EXPECT_EQ(rowText(1, "FullName"), "Player 2");
    EXPECT_EQ(rowText(1, "Score"), "4998");
    // A guest's GET carries the score but does not count as sending it.
    EXPECT_FALSE(ranking->isSendScore);
}

TEST_F(ResultRanking, TheOwnRankAndTheEmptyStateFollowTheReply)
{
    struct Case {
        std::string reply;
        std::string rank;
        bool empty;
        int rows;
    };
    // 9999 is the last rank written in full. A reply with neither a rank nor a list is shown like
    // an empty board, with the player at #1.
    const std::vector<Case> cases{
        {R"({"rank":9999,"list_data":[)" + entries(1) + "]}", "#9999", false, 1},
        {R"({"rank":10000,"list_data":[)" + entries(1) + "]}", "#>10k", false, 1},
        {R"({"rank":1,"list_data":[]})", "#1", true, 0},
        {R"({"result":0})", "#1", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        api.reply("sv2", {200, c.reply});
        finish("2", 800, 1);
        EXPECT_EQ(ownText("TextIndex"), c.rank);
        EXPECT_EQ(emptyShown(), c.empty);
        EXPECT_EQ(ranking->tableView->GetNumRows(), c.rows);
        // finish() opens a new scene for each case, so the objects and tweens of the last one are
        // removed first.
        World::Clear();
        Tween::Clear();
    }
}

TEST_F(ResultRanking, AnEmptyRankingSaysWhetherItHasNoScoresOrNoAnswer)
{
    struct Case {
        int status;
        std::string reply;
        std::string key;
    };
    // A valid reply without rows and a failed load both show the empty text, and only its wording
    // tells them apart. The status goes to both servers so that the second cannot rescue the
    // failed load.
    for (const Case& c : std::vector<Case>{{200, R"({"rank":1,"list_data":[]})", "txt_no_scores"},
                                           {500, "down", "timeout_error"}}) {
        SCOPED_TRACE(c.key);
        api.reply("sv2", {c.status, c.reply});
        api.reply("sv1", {c.status, c.reply});
        finish("2", 800, 1);
        ASSERT_TRUE(emptyShown());
        EXPECT_EQ(ranking->textBeFirstSendScore->GetComponent<Text>()->text, Language::Get(c.key));
        World::Clear();
        Tween::Clear();
    }
}

TEST_F(ResultRanking, PagesFollowTheReplysLimitAndAFailureLeavesTheListAsItWas)
{
    api.reply("sv2", {200, R"({"rank":4,"limit":3,"list_data":[)" + entries(3) + "]}"});
    finish("2", 800, 1);
    // The next page starts at the old start plus the reply's limit: 0 + 3 = 3.
    EXPECT_EQ(ranking->limitStart, 3);
    api.reply("sv2", {200, R"({"list_data":[)" + entries(2, 4) + "]}"});
    ASSERT_TRUE(reload(false));
    EXPECT_EQ(valueOf(fieldsOf(lastHit().query), "limitStart"), "3");
    // The second page is added to the first, 3 + 2 rows, and does not replace it.
    ASSERT_EQ(ranking->tableView->GetNumRows(), 5);
    // The guest's score takes fourth place, so the board's fourth and fifth rows read #5 and #6.
    EXPECT_EQ(rowText(4, "TextIndex"), "#6");
    // The second reply has no rank, so the one from the first page stays.
    EXPECT_EQ(ownText("TextIndex"), "#4");
    // A reply without a "limit" is the last page. The start becomes -1, and asking for another
    // page then returns false.
    EXPECT_EQ(ranking->limitStart, -1);
    EXPECT_FALSE(ranking->loadDataFromServer(false));

    api.reply("sv2", {500, "down"});
    api.reply("sv1", {500, "down"});
    // The refresh starts and ends, so reload() is true, but its failure must not clear the five
    // rows already shown.
    ASSERT_TRUE(reload(true));
    EXPECT_EQ(ranking->tableView->GetNumRows(), 5);
    EXPECT_FALSE(emptyShown());
}

TEST_F(ResultRanking, ASignedInScoreIsSentOnceAndAgainAfterAFailedSend)
{
    signIn();
    api.reply("sv2", {500, "down"});
    api.reply("sv1", {500, "down"});
    finish("2", 2500, 3);
    EXPECT_EQ(ownText("FullName"), "Mira");
    EXPECT_FALSE(sendButtonShown());
    // A failed POST leaves the flag false, which is what makes the next load send the score again.
    EXPECT_FALSE(ranking->isSendScore);
    // A failed send may reach more than one server, so the number of requests is left open and the
    // last one is examined.
    ASSERT_FALSE(api.Hits().empty());
    const Hit failed = lastHit();
    EXPECT_EQ(failed.method, "POST");

    // The next load sends it again; a reply with entries accepts it.
    api.reply("sv2", {200, R"({"rank":1,"list_data":[{"UserId":"42","FullName":"Mira","Score":2500}]})"});
    const size_t before = api.Hits().size();
    ASSERT_TRUE(reload());
    ASSERT_EQ(api.Hits().size(), before + 1);
    const Hit sent = lastHit();
    EXPECT_EQ(sent.method, "POST");
    // The action stays in the address for a POST too; the other fields move to the body.
    EXPECT_EQ(valueOf(fieldsOf(sent.query), "action"), "get_scores_by_music");
    const Fields form = fieldsOf(sent.body);
    // The whole list is compared, so a key that is added, dropped or moved fails here.
    EXPECT_EQ(keysOf(form), (std::vector<std::string>{"limitStart", "IdMusic", "Score", "Star", "UserId",
                                                      "UserName", "Pwd", "Fb_Id", "Role", "dataMusic"}));
    EXPECT_EQ(valueOf(form, "Score"), "2500");
    EXPECT_EQ(valueOf(form, "Star"), "3");
    EXPECT_EQ(valueOf(form, "UserId"), "42");
    EXPECT_EQ(valueOf(form, "Pwd"), "token-1");
    // fieldsOf() leaves values encoded, so the record has to be decoded before it can be parsed as
    // JSON.
    const std::string dataMusic = WebService::decodeUrl(valueOf(form, "dataMusic"));
    const JSONNode record = JSONNode::Parse(dataMusic);
    EXPECT_EQ(record.Get("IdMusic").Value(), "2") << dataMusic;
    EXPECT_EQ(record.Get("score").AsInt(), 2500);
    // The record is sent without its "IsUpdate" key, and after the accepted send the level's own
    // flag reads 0.
    EXPECT_FALSE(record.HasKey("IsUpdate"));
    EXPECT_TRUE(ranking->isSendScore);
    EXPECT_EQ(LevelData::isUpdate("2"), 0);
    EXPECT_EQ(ownText("TextIndex"), "#1");

    // Later loads of this screen only ask.
    ASSERT_TRUE(reload());
    EXPECT_EQ(lastHit().method, "GET");
    EXPECT_EQ(valueOf(fieldsOf(lastHit().query), "Score"), "2500");
}

TEST_F(ResultRanking, AGuestWhoSignsInFromTheSendButtonSendsTheScoreWithTheNextRequest)
{
    api.reply("sv2", {200, R"({"rank":2,"list_data":[)" + entries(1) + "]}"});
    finish("2", 900, 1);
    EXPECT_TRUE(sendButtonShown());
    EXPECT_EQ(lastHit().method, "GET");

    // The send button opens the sign-in box; the box signs the player in and reports success.
    int boxesOpened = 0;
    // The user must be stored before onSuccess() runs, because that call leads to the request that
    // sends the score with the user's name.
    UserController::SetBoxLogin([&](UserController::Complete onSuccess) {
        ++boxesOpened;
        signIn();
        onSuccess();
    });
    // The click is invoked directly, and the box runs within the call, so the count can be checked
    // at once. The request it starts still needs waitIdle().
    ranking->buttonSend->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(boxesOpened, 1);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(lastHit().method, "POST");
    EXPECT_EQ(valueOf(fieldsOf(lastHit().body), "UserName"), "mira");
    EXPECT_FALSE(sendButtonShown());
    EXPECT_EQ(ownText("FullName"), "Mira");
    EXPECT_TRUE(ranking->isSendScore);
    // The box holds a reference to `boxesOpened`, so it is taken out before that local goes out of
    // scope.
    UserController::SetBoxLogin({});
}

TEST_F(ResultRanking, AnAdventureLevelAsksForItsOwnRankingWithTheUnlockedLevel)
{
    signIn();
    api.reply("sv2", {200, R"({"rank":1,"list_data":[)" + entries(1) + "]}"});
    finish("101", 700, 2, true);
    const Hit hit = lastHit();
    EXPECT_EQ(valueOf(fieldsOf(hit.query), "action"), "get_scores_by_music_adventure");
    const Fields form = fieldsOf(hit.body);
    EXPECT_EQ(valueOf(form, "LevelUnlockAdventure"),
              std::to_string(LevelDataAdventure::getLevelUnlockLast()));
    const std::vector<std::string> keys = keysOf(form);
    // Guards the index below. "LevelUnlockAdventure" must be the tenth field, the place
    // "dataMusic" has in an ordinary level's form.
    ASSERT_GE(keys.size(), 10u);
    EXPECT_EQ(keys[9], "LevelUnlockAdventure");
}

TEST_F(ResultRanking, AnUnsentScoreTakesItsPlaceAndTheBoardBelowItReadsOneLower)
{
    struct Case {
        bool signedIn;
        int rank;
        std::vector<std::string> board;
    };
    // A guest's score is not on the board: the rows from its place on move down one. A signed-in
    // score the server has taken is on the board already, in its own row.
    const std::vector<Case> cases{
        {false, 1, {"#2", "#3", "#4"}},
        {false, 2, {"#1", "#3", "#4"}},
        {false, 4, {"#1", "#2", "#3"}},
        {true, 1, {"#1", "#2", "#3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "signed in " << c.signedIn << ", rank " << c.rank);
        // The guests first: a sign-in lasts for the cases after it.
        if (c.signedIn)
            signIn();
        api.reply("sv2",
                  {200, R"({"rank":)" + std::to_string(c.rank) + R"(,"list_data":[)" + entries(3) + "]}"});
        // 1500 is lower than the score of every row on the board (4999 to 4997), yet the guest may
        // be first: the places follow the reply's rank, not a comparison of scores.
        finish("2", 1500, 2);
        EXPECT_EQ(ownText("TextIndex"), "#" + std::to_string(c.rank));
        ASSERT_EQ(ranking->tableView->GetNumRows(), 3);
        std::vector<std::string> shown;
        for (int i = 0; i < 3; ++i)
            shown.push_back(rowText(i, "TextIndex"));
        EXPECT_EQ(shown, c.board);
        World::Clear();
        Tween::Clear();
    }
}
