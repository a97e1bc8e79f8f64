// UserController: sign-in and sign-up with every result code, the form of "insert_user", the score
// merge, the automatic sign-in, sign-out and the guest balance, the Facebook sign-in over the SDK
// stand-in and the sign-in box, against loopback API hosts.
#include "Library/webservice/WebServiceFixture.h"

#include "app/progress/LevelData.h"
#include "app/progress/LevelDataAdventure.h"
#include "app/scene/EventManager.h"
#include "app/services/FacebookConnect.h"
#include "app/services/UserController.h"
#include "app/store/Stored.h"
#include "platform/crypto/Crypto.h"
#include "platform/json/Settings.h"
#include "platform/net/Http.h"
#include "platform/sdk/FacebookSdk.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using platform::JSONNode;
using namespace webservice_test;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Walks the body from one '&' to the next and keeps the pairs in the order they were sent, repeats
// included, which lets a test check field order. "a=1&b=x%20y" gives {a, "1"} and {b, "x y"}.
// Values are form-decoded and keys are taken as they stand. An empty body gives an empty list.
Fields fieldsOf(const std::string& body)
{
    Fields fields;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('&', start);
        // The last pair has no '&' after it, so it runs to the end of the body. start then becomes
        // size + 1 and the loop ends.
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(start, end - start);
        const size_t eq = pair.find('=');
        fields.emplace_back(pair.substr(0, eq), platform::Http::FormDecode(pair.substr(eq + 1)));
        start = end + 1;
    }
    return fields;
}

// Drops the order that fieldsOf() keeps, for tests that look fields up by name. If a key were sent
// twice, the later value would win.
std::map<std::string, std::string> formOf(const std::string& body)
{
    std::map<std::string, std::string> form;
    for (auto& [key, value] : fieldsOf(body))
        form[key] = value;
    return form;
}

// The numbers here are read back by the tests: 500 becomes the balance, 1200 the score of "3", and
// 4 the adventure level. UserId and Pwd match storeUser(), so both routes to a signed-in state
// leave the same account.
constexpr const char* kSignedIn =
    R"({"result":1,"user":{"UserId":"12","UserName":"ana","Pwd":"token12","FullName":"ana","Jewel":500},)"
    R"("scores":[{"IdMusic":"3","star":3,"score":1200}],"scores_adventure":[],"LevelUnlockAdventure":4})";

// Counts the "login" and "logout" events and the request callbacks, so that a test can compare
// what was announced with what was stored.
class UserControllerAccountTest : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        InitServers();
        LevelData::Load();
        LevelDataAdventure::Load();
        for (const char* name : {"login", "logout"})
            EventManager::AddEventListener(name, listener(name));
    }
    void TearDown() override
    {
        // The listeners are bound to this object, so they have to go before the test object is
        // destroyed.
        for (const char* name : {"login", "logout"})
            EventManager::RemoveEventListener(name, listener(name));
        WebServiceFixture::TearDown();
    }
    // Used both to add and to remove, so that the two calls pass the same object and method for a
    // name. Any name other than "login" gets the logout handler.
    EventManager::Listener listener(const std::string& name)
    {
        return name == "login" ? EventManager::Listener::Bind(this, &UserControllerAccountTest::onLogin)
                               : EventManager::Listener::Bind(this, &UserControllerAccountTest::onLogout);
    }
    void onLogin() { ++logins; }
    void onLogout() { ++logouts; }

    // Sends one sign-in and waits for its last callback.
    void insert(const JSONNode& user, const std::string& typeLogin = "")
    {
        // The callback results start afresh on each call, but logins and logouts do not. A test
        // that signs in repeatedly has to reset those itself.
        successes = 0;
        errors.clear();
        UserController::InsertUser(
            user, [this] { ++successes; },
            [this](const std::map<std::string, std::string>& e) { errors.push_back(e.at("type")); },
            typeLogin);
        // Either callback ends the wait. A fatal assertion in a helper leaves the helper alone, so
        // the calling test still runs on and its own checks must hold up.
        ASSERT_TRUE(RunUntil([&] { return successes > 0 || !errors.empty(); }));
    }
    // The record has no UserId on purpose of the form test: an id found in the request must have
    // come from the stored account.
    static JSONNode signin(const char* type = "signin")
    {
        JSONNode user = JSONNode::NewObject();
        user.Add("UserName", "ana");
        user.Add("Pwd", "s3cret-pass");
        user.Add("type", type);
        return user;
    }
    // Writes the record straight into the store, which makes GetInfo() report an account without
    // any exchange with the server.
    static void storeUser()
    {
        Stored::SaveDataApp(
            "User", JSONNode::Parse(R"({"UserId":"12","UserName":"ana","Pwd":"token12","FullName":"ana"})"));
    }

    int logins = 0;
    int logouts = 0;
    // Results of the latest insert() or signInWith(). errors holds the "type" entry of each error
    // callback, in the order received.
    int successes = 0;
    std::vector<std::string> errors;
};

TEST_F(UserControllerAccountTest, EveryResultCodeHasItsEffectAndMessage)
{
    struct Case {
        const char* reply;
        const char* typeLogin;
        const char* errorType; // nullptr: onSuccess
        bool signedInAfter;    // a record was stored before the request
        // The event is not tied to a successful sign-in. Result 4 without a login type keeps the
        // record and still raises it once, while result 3 raises none.
        int logins;
    };
    // Result 4 appears twice because the login type changes its effect: with "" the stored record
    // stays, with "auto" it is dropped. The error type is the same in both.
    const std::vector<Case> cases{
        {kSignedIn, "", nullptr, true, 1},
        {R"({"result":2})", "", "locked_user", false, 1},
        {R"({"result":3})", "", "account_exist", true, 0},
        {R"({"result":4})", "", "error_login", true, 1},
        {R"({"result":4})", "auto", "error_login", false, 1},
        {R"({"result":5})", "", "account_limit", true, 0},
        {R"({"result":9})", "", "unknown_error", true, 0},
        {R"({"ok":1})", "", "unknown_error", true, 0},
        // A success that carries no account record is no sign-in: the stored account stays.
        {R"({"result":1})", "auto", "unknown_error", true, 0},
        {R"({"result":1,"data":{}})", "auto", "unknown_error", true, 0},
        {R"({"result":1,"user":"ana"})", "", "unknown_error", true, 0},
        {R"({"result":1,"user":{"UserName":"ana"}})", "auto", "unknown_error", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reply) + " " + c.typeLogin);
        // Some rows remove the record, such as result 2, so it is written again before each
        // request. Otherwise the next row that expects the account to stay would fail.
        storeUser();
        logins = 0;
        api.reply("sv2", {200, c.reply});
        insert(signin(), c.typeLogin);
        if (c.errorType) {
            EXPECT_EQ(errors, std::vector<std::string>{c.errorType});
            EXPECT_EQ(successes, 0);
        } else {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(successes, 1);
        }
        EXPECT_EQ(!UserController::GetInfo().IsNone(), c.signedInAfter);
        EXPECT_EQ(logins, c.logins);
    }
}

TEST_F(UserControllerAccountTest, ASignInStoresTheAccountAndMergesTheScores)
{
    // Set while still a guest, so 20 is the balance that must be put aside when the account's 500
    // takes over.
    UserController::SetDiamonds(20, true);
    api.reply("sv2", {200, kSignedIn});
    insert(signin());
    ASSERT_EQ(successes, 1);
    const JSONNode user = UserController::GetInfo();
    EXPECT_EQ(user.Get("UserId").Value(), "12");
    EXPECT_EQ(UserController::GetDiamonds(), 500);
    // The guest balance is kept for the sign-out.
    EXPECT_EQ(Stored::GetDataApp("numJewelsDevice"), 20);
    // No score was stored for "3" beforehand, so the merge has to take the server's 1200.
    EXPECT_EQ(LevelData::getScore("3"), 1200);
    EXPECT_EQ(Stored::GetDataApp("LevelUnlockAdventure"), 4);
    EXPECT_EQ(logins, 1);
}

TEST_F(UserControllerAccountTest, TheFormCarriesTheAccountTheDeviceAndTheScoresToSync)
{
    // IsUpdate marks the score as one still to be sent. This is what fills data_scores, where the
    // test finds IdMusic "7" again.
    LevelData::synchronization(JSONNode::Parse(R"([{"IdMusic":"7","star":2,"score":900,"IsUpdate":1}])"));
    UserController::SetDiamonds(9, true);
    storeUser();
    // Result 3 ends the exchange with an error and leaves the store alone, so the form can be
    // examined and the old record checked afterwards.
    api.reply("sv2", {200, R"({"result":3})"});
    insert(signin("signup"), "manual");

    const auto hits = api.Hits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NE(hits[0].query.find("action=insert_user"), std::string::npos);
    // Taken from fieldsOf() and not from the map, because the comparison below covers the order of
    // the fields as well as their names.
    std::vector<std::string> keys;
    for (auto& [key, value] : fieldsOf(hits[0].body))
        keys.push_back(key);
    // The adventure has nothing to sync, so its field is left out.
    EXPECT_EQ(keys, (std::vector<std::string>{"jewels", "typeLogin", "data_user", "data_device",
                                              "data_scores", "LevelUnlockAdventure"}));
    const auto form = formOf(hits[0].body);
    EXPECT_EQ(form.at("jewels"), "9");
    EXPECT_EQ(form.at("typeLogin"), "manual");
    const JSONNode user = JSONNode::Parse(form.at("data_user"));
    EXPECT_EQ(user.Get("UserName").Value(), "ana");
    EXPECT_EQ(user.Get("type").Value(), "signup");
    // signin() sets neither of these two values: the id is filled in from the stored record and
    // Jewel from the current balance of 9.
    EXPECT_EQ(user.Get("UserId").Value(), "12");
    EXPECT_EQ(user.Get("Jewel"), 9);
    const JSONNode device = JSONNode::Parse(form.at("data_device"));
    EXPECT_EQ(device.Get("PlatformName").Value(), "android");
    EXPECT_EQ(device.Get("Resolution").Value(), "1080x1920");
    EXPECT_FALSE(device.Get("DeviceId").Value().empty());
    EXPECT_EQ(JSONNode::Parse(form.at("data_scores")).At(0).Get("IdMusic").Value(), "7");
    // Compared with the live value, since no adventure level is set up in this test.
    EXPECT_EQ(form.at("LevelUnlockAdventure"), std::to_string(LevelDataAdventure::getLevelUnlockLast()));
    // result 3 leaves the stored record as it was.
    EXPECT_EQ(UserController::GetInfo().Get("Pwd").Value(), "token12");
}

TEST_F(UserControllerAccountTest, AHangingServerIsAskedSixTimesThenTheErrorIsReported)
{
    api.reply("sv2", {500, "down"});
    api.reply("sv1", {200, kSignedIn}); // the exchange keeps to the preferred host
    insert(signin());
    // One scripted reply answers all the tries. insert() returns at the first callback, so six
    // hits at that moment mean the error was held back until the last try had failed.
    EXPECT_EQ(api.HitCount("sv2"), 6);
    EXPECT_EQ(api.HitCount("sv1"), 0);
    ASSERT_EQ(errors.size(), 1u);
    // The wording of a transport error is not fixed here; it just has to be present.
    EXPECT_FALSE(errors[0].empty());
    EXPECT_TRUE(UserController::GetInfo().IsNone());
}

TEST_F(UserControllerAccountTest, AutoLoginSendsTheStoredRecordAndResultFourSignsOutSilently)
{
    UserController::AutoLogin();
    // A few frames give a wrongly queued request the chance to go out before its absence is
    // checked.
    for (int i = 0; i < 5; ++i)
        Frame(0);
    EXPECT_TRUE(api.Hits().empty()); // a guest has nothing to sign in again

    storeUser();
    api.reply("sv2", {200, R"({"result":4})"});
    UserController::AutoLogin();
    // AutoLogin() is given no callbacks, so the "login" event is what shows that the reply has
    // been handled.
    ASSERT_TRUE(RunUntil([&] { return logins > 0; }));
    const auto form = formOf(api.Hits().at(0).body);
    EXPECT_EQ(form.at("typeLogin"), "auto");
    const JSONNode user = JSONNode::Parse(form.at("data_user"));
    EXPECT_EQ(user.Get("Pwd").Value(), "token12");
    EXPECT_EQ(user.Get("UserId").Value(), "12");
    EXPECT_TRUE(UserController::GetInfo().IsNone());
    // The record is overwritten with an empty object, and GetInfo() reports that as no account.
    EXPECT_EQ(Stored::GetDataApp("User").ToString(), "{}");
}

TEST_F(UserControllerAccountTest, SignOutRestoresTheGuestBalanceAndTellsTheServer)
{
    UserController::SetDiamonds(20, true);
    api.reply("sv2", {200, kSignedIn});
    insert(signin());
    ASSERT_EQ(UserController::GetDiamonds(), 500);

    int done = 0;
    // Replaces the sign-in reply before the sign-out request can be sent.
    api.reply("sv2", {200, R"({"result":1})"});
    UserController::Logout([&] { ++done; });
    // No frame runs between Logout() and these checks. The callback, the event, the cleared
    // account and the balance going from 500 back to 20 must therefore all happen inside the call,
    // without waiting for the server.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(logouts, 1);
    EXPECT_TRUE(UserController::GetInfo().IsNone());
    EXPECT_EQ(UserController::GetDiamonds(), 20);
    EXPECT_EQ(LevelData::getScore("3"), 0);
    // The sign-in was the first hit, so the sign-out is the second, at index 1.
    ASSERT_TRUE(RunUntil([&] { return api.Hits().size() == 2; }));
    const auto hit = api.Hits().at(1);
    EXPECT_NE(hit.query.find("action=logout"), std::string::npos);
    const auto form = formOf(hit.body);
    // The account is already gone locally, yet the form carries its id, token and balance of 500.
    // They have to be gathered before the local state is cleared.
    EXPECT_EQ(form.at("UserId"), "12");
    EXPECT_EQ(form.at("Pwd"), "token12");
    EXPECT_EQ(form.at("jewels"), "500");
    // The score from the sign-in came from the server, so there is nothing to send back.
    EXPECT_EQ(form.at("data_scores"), "[]");

    // A guest's sign-out sends nothing and still calls back.
    UserController::Logout([&] { ++done; });
    // done counts across both calls. logouts stays at 1, so a guest's sign-out raises no event.
    EXPECT_EQ(done, 2);
    EXPECT_EQ(logouts, 1);
}

TEST_F(UserControllerAccountTest, TheSignInBoxOpensOnlyForAGuestWithABox)
{
    // With no box set there is nothing to open, and the call says so by returning false.
    EXPECT_FALSE(UserController::ShowBoxLogin());
    int opened = 0, succeeded = 0;
    // The box receives the success callback and runs it at once, so both counters can be checked
    // without running frames.
    UserController::SetBoxLogin([&](UserController::Complete onSuccess) {
        ++opened;
        onSuccess();
    });
    EXPECT_TRUE(UserController::ShowBoxLogin([&] { ++succeeded; }));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(succeeded, 1);
    storeUser();
    // The box is still set here; the stored account alone makes the call return false, and opened
    // stays at 1.
    EXPECT_FALSE(UserController::ShowBoxLogin());
    EXPECT_EQ(opened, 1);
    // The box captures local variables by reference and is held outside the test, so it is cleared
    // before they go out of scope.
    UserController::SetBoxLogin({});
}

class FacebookSignInTest : public UserControllerAccountTest {
protected:
    // Configures the SDK's answer first and then starts the sign-in, which may end in the SDK or
    // at the server. Both paths report through the same two callbacks, and their results are reset
    // on each call.
    void signInWith(const char* settings)
    {
        platform::Settings::Set("FacebookSdk", JSONNode::Parse(settings));
        successes = 0;
        errors.clear();
        UserController::LoginFacebook(
            [this] { ++successes; },
            [this](const std::map<std::string, std::string>& e) { errors.push_back(e.at("type")); });
        ASSERT_TRUE(RunUntil([&] { return successes > 0 || !errors.empty(); }));
    }
};

TEST_F(FacebookSignInTest, TheProfileGoesToTheServerWithTheTokenThatProvesIt)
{
    api.reply("sv2", {200, kSignedIn});
    signInWith(R"({"login":"success","appId":"app-7","tokenKey":"key-7",)"
               R"("profile":{"id":"fb77","name":"Ana Lee","first_name":"Ana","last_name":"Lee"}})");
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(platform::sdk::FacebookSdk::RequestedPermissions(), std::vector<std::string>{"public_profile"});
    const auto form = formOf(api.Hits().at(0).body);
    // This path sends no login type, and the field is absent, not empty.
    EXPECT_EQ(form.count("typeLogin"), 0u);
    // The stand-in signs its token as the local services check it: the profile id under the app's key.
    const std::string token = "EAAdev.fb77." + platform::HmacSha256Hex("key-7", "app-7.fb77");
    // Compared as text, so the order of the keys counts too. The profile has neither gender nor
    // middle name, and they go out as "1" and "".
    EXPECT_EQ(form.at("data_user"), R"({"fb_id":"fb77","name":"Ana Lee","gender":"1","first_name":"Ana",)"
                                    R"("last_name":"Lee","middle_name":"","access_token":")" +
                                        token + R"("})");
    EXPECT_FALSE(UserController::GetInfo().IsNone());
}

TEST_F(FacebookSignInTest, AFriendsListRequestIsAnsweredOnceSignedInOrNot)
{
    std::vector<std::string> heard;
    // The status must be held as a string: std::get throws on another alternative, and at() throws
    // if the entry is missing.
    auto listener = [&](const std::map<std::string, FacebookConnect::Value>& reply) {
        heard.push_back(std::get<std::string>(reply.at("status")));
    };
    FacebookConnect::GetFriends(listener);
    // Checked with no frame in between, so the answer has to come within the call. The same goes
    // for the second request, which must add exactly one entry.
    EXPECT_EQ(heard, std::vector<std::string>{"not_login"});

    api.reply("sv2", {200, kSignedIn});
    signInWith(R"({"login":"success","profile":{"id":"fb77","name":"Ana Lee"}})");
    FacebookConnect::GetFriends(listener);
    EXPECT_EQ(heard, (std::vector<std::string>{"not_login", "get_error"}));
}

TEST_F(FacebookSignInTest, ACancelAnErrorOrAProfileWithoutIdIsALoginError)
{
    // The first two endings come from the SDK itself. The third is a successful sign-in whose
    // profile lacks an id, which must be refused before a request is made.
    for (const char* settings : {R"({"login":"cancel"})", R"({"login":"error","error":"network down"})",
                                 R"({"login":"success","profile":{"name":"nobody"}})"}) {
        SCOPED_TRACE(settings);
        signInWith(settings);
        EXPECT_EQ(errors, std::vector<std::string>{"login_error"});
    }
    EXPECT_TRUE(api.Hits().empty());
}

} // namespace
