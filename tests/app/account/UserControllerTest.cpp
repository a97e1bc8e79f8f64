// UserController: the Base64 balance, spending and adding, and the "update_jewel" exchange with its
// form, retries and replies, against loopback API hosts.
#include "Library/webservice/WebServiceFixture.h"

#include "Library/WebService.h"
#include "Library/libString.h"
#include "app/scene/EventManager.h"
#include "app/services/UserController.h"
#include "app/store/Stored.h"
#include "platform/net/Http.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using Library::WebService;
using platform::JSONNode;
using namespace webservice_test;

namespace {

// Splits at '&' and decodes the values. The result is a map, so a comparison with an expected form
// ignores field order, and a repeated key would keep its last value.
std::map<std::string, std::string> formOf(const std::string& body)
{
    std::map<std::string, std::string> form;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(start, end - start);
        const size_t eq = pair.find('=');
        form[pair.substr(0, eq)] = platform::Http::FormDecode(pair.substr(eq + 1));
        start = end + 1;
    }
    return form;
}

// Counts "updateDiamonds" events as redraws and records how each balance exchange ended.
class UserControllerTest : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        InitServers();
        EventManager::AddEventListener("updateDiamonds",
                                       EventManager::Listener::Bind(this, &UserControllerTest::redraw));
    }
    void TearDown() override
    {
        // Bound again to the same object and method as in SetUp(), to name the listener being
        // removed before this object goes away.
        EventManager::RemoveEventListener("updateDiamonds",
                                          EventManager::Listener::Bind(this, &UserControllerTest::redraw));
        WebServiceFixture::TearDown();
    }
    void redraw() { ++redraws; }

    // Spends or adds and waits for the exchange to end either way.
    void update(int diamonds, bool isPlus)
    {
        completed = 0;
        errors.clear();
        // For changes that are accepted: a refused spend returns false and fails here, before any
        // waiting. The callbacks arrive later, while RunUntil() runs frames.
        ASSERT_TRUE(UserController::UpdateDiamonds(
            diamonds, isPlus, [this] { ++completed; },
            [this](const std::map<std::string, std::string>& e) { errors.push_back(e.at("type")); }));
        ASSERT_TRUE(RunUntil([&] { return completed > 0 || !errors.empty(); }));
    }

    int redraws = 0;
    int completed = 0;
    std::vector<std::string> errors;
};

TEST_F(UserControllerTest, AFreshInstallHasNothingToSpend)
{
    EXPECT_EQ(UserController::GetDiamonds(), 0);
    EXPECT_TRUE(UserController::GetInfo().IsNone());
    // Spending 1 from a balance of 0 is refused. The refusal must leave no trace: no stored
    // balance and, after a few frames, no request.
    EXPECT_FALSE(UserController::UpdateDiamonds(1));
    EXPECT_TRUE(Stored::GetDataApp("numDiamonds").IsNone());
    for (int i = 0; i < 5; ++i)
        Frame(0);
    EXPECT_TRUE(api.Hits().empty());
}

TEST_F(UserControllerTest, AGuestSpendStoresBase64AndTheDeviceCopyAndReportsTheChange)
{
    UserController::SetDiamonds(10, true);
    // The event is raised inside SetDiamonds(), as no frame has run yet.
    EXPECT_EQ(redraws, 1);
    api.reply("sv2", {200, R"({"result":1})"});
    update(5, false);
    EXPECT_EQ(completed, 1);
    // The balance is stored as the Base64 of its decimal text, here "5" after 10 - 5.
    EXPECT_EQ(Stored::GetDataApp("numDiamonds").Value(), Library::libString::Base64Encode("5"));
    EXPECT_EQ(Stored::GetDataApp("numJewelsDevice"), 5);
    EXPECT_EQ(UserController::GetDiamonds(), 5);

    auto hits = api.Hits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].method, "POST");
    EXPECT_NE(hits[0].query.find("action=update_jewel"), std::string::npos);
    const auto form = formOf(hits[0].body);
    // Comparing the whole map also shows that a guest sends no UserId or Pwd. jewels is the new
    // balance and jewelsUpdate the amount spent; both happen to be 5.
    EXPECT_EQ(form, (std::map<std::string, std::string>{
                        {"jewels", "5"}, {"jewelsUpdate", "5"}, {"isPlus", "False"}}));
    // The stored balance survives a reload of the file.
    Stored::DataApp = JSONNode::NewObject();
    // The data in memory was emptied just before, so the 5 can come from nowhere but the file.
    Stored::LoadDataApp();
    EXPECT_EQ(UserController::GetDiamonds(), 5);
}

TEST_F(UserControllerTest, ASignedInPlayerSendsTheirIdAndSessionAndKeepsTheDeviceCopy)
{
    // Set before the account is stored, so the guest's device copy becomes 3. Adding 4 as a
    // signed-in player then moves the balance to 7 and must leave that copy at 3.
    UserController::SetDiamonds(3, true);
    Stored::SaveDataApp("User", JSONNode::Parse(R"({"UserId":"77","Pwd":"session77","FullName":"Player"})"));
    api.reply("sv2", {200, R"({"result":1})"});
    update(4, true);
    EXPECT_EQ(UserController::GetDiamonds(), 7);
    EXPECT_EQ(Stored::GetDataApp("numJewelsDevice"), 3);
    // Changing the balance must not disturb the other fields of the account record.
    EXPECT_EQ(UserController::GetInfo().Get("FullName").Value(), "Player");
    const auto form = formOf(api.Hits().at(0).body);
    EXPECT_EQ(form.at("UserId"), "77");
    EXPECT_EQ(form.at("Pwd"), "session77");
    EXPECT_EQ(form.at("isPlus"), "True");
    EXPECT_EQ(form.at("jewels"), "7");
}

TEST_F(UserControllerTest, TheServersReplyDecidesTheBalance)
{
    struct Case {
        const char* name;
        const char* reply;
        int balance;           // after spending 2 of 10
        const char* errorType; // nullptr: onComplete
    };
    // The two fields differ in strictness: "1" as text passes for result, while "true" as text
    // does not count for isHack. Without a verdict from the server the local 10 - 2 = 8 stands,
    // even when an error is reported.
    const std::vector<Case> cases{
        {"server balance", R"({"result":1,"numJewels":42})", 42, nullptr},
        {"hack undone", R"({"result":1,"isHack":true})", 10, "hack"},
        {"hack as text is no hack", R"({"result":1,"isHack":"true"})", 8, nullptr},
        {"result as text", R"({"result":"1"})", 8, nullptr},
        {"other result", R"({"result":0})", 8, "unknown_error"},
        {"no result", R"({"ok":true})", 8, "unknown_error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserController::SetDiamonds(10, true);
        // Reset after SetDiamonds(), which raises the event itself and would otherwise hide a
        // missing redraw.
        redraws = 0;
        api.reply("sv2", {200, c.reply});
        update(2, false);
        EXPECT_EQ(UserController::GetDiamonds(), c.balance);
        if (c.errorType) {
            EXPECT_EQ(errors, std::vector<std::string>{c.errorType});
            EXPECT_EQ(completed, 0);
        } else {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(completed, 1);
        }
        // The counter is redrawn whenever the stored value moved or the exchange failed.
        EXPECT_EQ(redraws > 0, c.balance != 8 || c.errorType != nullptr);
    }
}

TEST_F(UserControllerTest, AFailingServerIsAskedSixTimesThenTheErrorIsReported)
{
    UserController::SetDiamonds(10, true);
    api.reply("sv2", {500, "oops"});
    api.reply("sv1", {200, R"({"result":1})"}); // never asked: the exchange keeps to the preferred host
    redraws = 0;
    update(3, false);
    EXPECT_EQ(api.HitCount("sv2"), 6);
    EXPECT_EQ(api.HitCount("sv1"), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].empty());
    EXPECT_EQ(completed, 0);
    // One redraw for the whole exchange: the five repeats before the final failure do not add
    // their own.
    EXPECT_EQ(redraws, 1);
    // A failure keeps the local change.
    EXPECT_EQ(UserController::GetDiamonds(), 7);
}

TEST_F(UserControllerTest, ARetryReportsTheBalanceStoredAtItsOwnSend)
{
    UserController::SetDiamonds(10, true);
    // Holds back the first reply until it is opened, which keeps the exchange waiting while the
    // balance is changed.
    Gate& gate = api.NewGate();
    api.reply("sv2", {500, "busy", &gate});
    bool done = false;
    ASSERT_TRUE(UserController::UpdateDiamonds(
        1, false, [&] { done = true; }, [&](const auto&) { done = true; }));
    // The first request has arrived with 10 - 1 = 9 in its form, but its reply is still held.
    ASSERT_TRUE(RunUntil([&] { return api.HitCount("sv2") == 1; }));
    // The balance moves while the first send waits; the repeat carries the new value.
    UserController::SetDiamonds(20, true);
    api.reply("sv2", {200, R"({"result":1})"});
    // The new reply is in place before the gate opens. The held 500 then triggers the repeat, and
    // that one finds the 200; the other order could let the repeat meet the failure again.
    gate.open();
    ASSERT_TRUE(RunUntil([&] { return done; }));
    auto hits = api.Hits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(formOf(hits[0].body).at("jewels"), "9");
    EXPECT_EQ(formOf(hits[1].body).at("jewels"), "20");
}

} // namespace
