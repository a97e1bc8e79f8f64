// Accounts: sign-up and sign-in result codes, automatic and Facebook sign-in, password storage,
// the diamond balance with its "isHack" rule, and sign-out.
#include "tools/services/Database.h"
#include "tools/services/FacebookCheck.h"
#include "tools/services/ServicesHarness.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

using namespace services;
using namespace services::test;

namespace {

// Plays the game's account calls against a running services process and checks the result codes,
// the balances and the sessions that come of them. A sign-in sends its record as JSON text inside
// the data_user field, and the Pwd in the reply is a session token that later calls send back
// under the same name, so a test signs in before it does anything for a user. Calls within a test
// share one database, and later expectations build on earlier calls. The helpers sign up with a
// guest balance of 10, where the balances checked later begin. Some tests change source address or
// stored times to reach the limits.
Json login(ServicesHarness& services, const std::string& type, const std::string& name,
           const std::string& pwd, const std::string& device = "device-1", const Fields& extra = {})
{
    Json user = {{"UserName", name}, {"Pwd", pwd}, {"type", type}};
    Fields form = {{"jewels", "10"}, {"data_user", dumpJson(user)}};
    form.insert(form.end(), extra.begin(), extra.end());
    form.push_back({"LevelUnlockAdventure", "1"});
    return services.apiPost("insert_user", form, "sv2", device).json();
}

// The stored record goes back whole. With typeLogin set to "auto" its Pwd is taken as a session
// token, and the account's real password in that place is refused.
Json autoLogin(ServicesHarness& services, const Json& storedUser)
{
    return services
        .apiPost("insert_user", {{"jewels", "10"},
                                 {"typeLogin", "auto"},
                                 {"data_user", dumpJson(storedUser)},
                                 {"LevelUnlockAdventure", "1"}})
        .json();
}

// A sign-in or sign-up sent from a source address of this machine's loopback network.
Json loginFrom(ServicesHarness& services, const std::string& source, const std::string& name,
               const std::string& pwd, const std::string& device = "", const std::string& type = "signin")
{
    // Unless a device is named, each source address brings its own, so an address does not pass
    // for a device the account already knows. Naming one puts the owner's device on another
    // network.
    const std::string device_id = device.empty() ? "device-" + source : device;
    const std::string body = formEncode(
        {{"jewels", "0"}, {"data_user", dumpJson(Json{{"UserName", name}, {"Pwd", pwd}, {"type", type}})}});
    // The request is written by hand because the socket has to be bound to the chosen source
    // address. The length is taken from the encoded body, and the connection is closed after the
    // one reply.
    const std::string request =
        "POST /sv2/api/zuzavaravud/index.php?" + ServicesHarness::deviceQuery(device_id) +
        "&action=insert_user HTTP/1.1\r\nHost: 127.0.0.1\r\nx-api-key: " + kTestApiKey +
        "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    const int fd = connectLoopback(services.port(), source.c_str());
    // The null value returned here matches no result code, so the caller's expectation fails.
    if (fd < 0)
        return Json();
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    const std::string reply = readHttpReply(fd);
    close(fd);
    const size_t bodyStart = reply.find("\r\n\r\n");
    // The body starts after the four characters of the blank line. With exceptions turned off, a
    // body that is not JSON comes back as a discarded value.
    return bodyStart == std::string::npos ? Json() : Json::parse(reply.substr(bodyStart + 4), nullptr, false);
}

// Moves stored times into the past, as the days going by would.
void age(ServicesHarness& services, const char* sql)
{
    // This is a second handle on the database the running services use, released on return. The
    // services compare the stored times with the clock on later requests, so moving the times back
    // has the effect of waiting.
    std::unique_ptr<Database> db = Database::open(services.database(), 1);
    db->write([&] { db->prepare(sql).run(); });
}

// True when the token still names a live session: an "update_jewel" that changes nothing.
bool sessionLives(ServicesHarness& services, const Json& user)
{
    // A token that is not accepted gives result 0, while a balance the services reject still gives
    // result 1 with "isHack". The result therefore speaks for the session alone.
    return services
               .apiPost("update_jewel", {{"jewels", "10"},
                                         {"jewelsUpdate", "0"},
                                         {"isPlus", "False"},
                                         {"UserId", user["UserId"]},
                                         {"Pwd", user["Pwd"]}})
               .json()["result"] == 1;
}

} // namespace

TEST(ServicesAccounts, SignInResultCodes)
{
    ServicesHarness services; // three accounts per device in the test fixture
    struct Case {
        const char* what;
        std::string type, name, pwd, device;
        int result;
    };
    // The cases run in order on one database: "ann" has to exist before her name can be taken.
    // Device-1 makes ann, bea and cyd, which uses up its three accounts, so dot gets 5. The same
    // name then succeeds from device-3, which also shows that the refused sign-up did not reserve
    // it.
    const std::vector<Case> cases = {
        {"new account", "signup", "ann", "pw-ann", "device-1", 1},
        {"name taken", "signup", "ann", "other", "device-2", 3},
        {"name taken in another letter case", "signup", "ANN", "other", "device-2", 3},
        {"right password", "signin", "ann", "pw-ann", "device-2", 1},
        {"name in another case", "signin", "Ann", "pw-ann", "device-2", 1},
        {"wrong password", "signin", "ann", "pw-Ann", "device-2", 4},
        {"unknown user", "signin", "nobody", "pw", "device-2", 4},
        {"empty password", "signin", "ann", "", "device-2", 4},
        {"blank name", "signup", "   ", "pw", "device-2", 4},
        {"second account", "signup", "bea", "pw-bea", "device-1", 1},
        {"third account", "signup", "cyd", "pw-cyd", "device-1", 1},
        {"over the device limit", "signup", "dot", "pw-dot", "device-1", 5},
        {"another device may", "signup", "dot", "pw-dot", "device-3", 1},
    };
    for (const Case& c : cases) {
        Json reply = login(services, c.type, c.name, c.pwd, c.device);
        EXPECT_EQ(reply["result"], c.result) << c.what;
        // The user record comes with result 1 and with no other code.
        EXPECT_EQ(reply.contains("user"), c.result == 1) << c.what;
    }

    ASSERT_EQ(services.postJson("/__admin/lock", R"({"UserName": "bea"})").status, 200);
    // The lock is reported only to someone who has the right password; a wrong one gets the same 4
    // as on an open account.
    EXPECT_EQ(login(services, "signin", "bea", "pw-bea")["result"], 2) << "locked, right password";
    EXPECT_EQ(login(services, "signin", "bea", "wrong")["result"], 4) << "locked, wrong password";
    // Leaving "locked" out sets the lock, as the call above does; an explicit false lifts it.
    services.postJson("/__admin/lock", R"({"UserName": "bea", "locked": false})");
    EXPECT_EQ(login(services, "signin", "bea", "pw-bea")["result"], 1);
    EXPECT_EQ(services.postJson("/__admin/lock", R"({"UserName": "nobody"})").status, 404);
}

TEST(ServicesAccounts, ASignInReplyCarriesTheRecordTheGameKeeps)
{
    ServicesHarness services;
    Json reply = login(services, "signup", "ann", "pw-ann");
    ASSERT_EQ(reply["result"], 1);
    const Json& user = reply["user"];
    // The id is text while Role and Jewel are numbers, and callers pass it on as a form value
    // unchanged.
    EXPECT_TRUE(user["UserId"].is_string());
    EXPECT_EQ(user["UserName"], "ann");
    EXPECT_EQ(user["FullName"], "ann");
    EXPECT_EQ(user["Role"], 0);
    EXPECT_EQ(user["Jewel"], 10) << "the guest balance comes along";
    EXPECT_EQ(user["Pwd"].get<std::string>().size(), 64u) << "a session token, not the password";
    EXPECT_NE(user["Pwd"], "pw-ann");
    // contains() is used for absent fields because operator[] on a const Json needs the key to
    // exist.
    EXPECT_FALSE(user.contains("Picture")) << "no empty avatar address";
    EXPECT_FALSE(user.contains("Fb_Id"));
    EXPECT_TRUE(reply["scores"].is_array());
    EXPECT_TRUE(reply["scores_adventure"].is_array());
    EXPECT_EQ(reply["LevelUnlockAdventure"], 1);

    // A sign-up balance is capped by the same bound as any raise (100 in the test fixture).
    Json rich =
        services
            .apiPost("insert_user", {{"jewels", "99999"},
                                     {"data_user", R"({"UserName":"rich","Pwd":"pw","type":"signup"})"}})
            .json();
    // The claim of 99999 is cut to 100 and not refused: the sign-up still returns a user.
    EXPECT_EQ(rich["user"]["Jewel"], 100);
}

TEST(ServicesAccounts, AutomaticSignInNeedsALiveSession)
{
    ServicesHarness services;
    Json user = login(services, "signup", "ann", "pw-ann")["user"];
    user["Jewel"] = 10;

    Json again = autoLogin(services, user);
    EXPECT_EQ(again["result"], 1);
    EXPECT_NE(again["user"]["Pwd"], user["Pwd"]) << "an automatic sign-in opens a fresh session";
    EXPECT_EQ(autoLogin(services, user)["result"], 1) << "the token it replaced still holds";

    // The altered records are copies, so the real one stays usable for the steps after them.
    Json forged = user;
    forged["Pwd"] = "pw-ann"; // the password itself is not a session
    EXPECT_EQ(autoLogin(services, forged)["result"], 4);
    // This token is live but belongs to another id: the two have to match.
    Json otherUser = user;
    otherUser["UserId"] = "999";
    EXPECT_EQ(autoLogin(services, otherUser)["result"], 4);
    // A record with no fields at all gets the ordinary refusal code, not an error reply.
    EXPECT_EQ(autoLogin(services, Json::object())["result"], 4);

    // A lock stops automatic sign-in with its own code even though the token is live. It does not
    // end the session: the sign-out below still succeeds with the same token.
    services.postJson("/__admin/lock", R"({"UserName": "ann"})");
    EXPECT_EQ(autoLogin(services, user)["result"], 2);
    services.postJson("/__admin/lock", R"({"UserName": "ann", "locked": false})");

    Json logout = services
                      .apiPost("logout", {{"UserId", user["UserId"].get<std::string>()},
                                          {"UserName", "ann"},
                                          {"Pwd", user["Pwd"].get<std::string>()},
                                          {"Fb_Id", ""},
                                          {"jewels", "12"},
                                          {"data_scores", "[]"},
                                          {"data_scores_adventure", "[]"},
                                          {"LevelUnlockAdventure", "1"}})
                      .json();
    EXPECT_EQ(logout["result"], 1);
    EXPECT_EQ(autoLogin(services, user)["result"], 4) << "signed out: the token is gone";
    Json signedIn = login(services, "signin", "ann", "pw-ann");
    EXPECT_EQ(signedIn["user"]["Jewel"], 12) << "the balance sent at sign-out was kept";
    // Signing out needs a live session as well, so the same token gives 0 the second time,
    // although the account has signed in again in between.
    EXPECT_EQ(services
                  .apiPost("logout", {{"UserId", user["UserId"].get<std::string>()},
                                      {"Pwd", user["Pwd"].get<std::string>()}})
                  .json()["result"],
              0);
}

TEST(ServicesAccounts, FacebookSignInNeedsATokenGraphConfirms)
{
    // A Graph token check of our own: tokens, the app each was issued to, and whose they are.
    httplib::Server graph;
    // The handler runs on the server's threads while the test reads the count, hence the atomic.
    std::atomic<int> checks{0};
    graph.Get("/v1/debug_token", [&](const httplib::Request& req, httplib::Response& res) {
        ++checks;
        const std::string token = req.get_param_value("input_token");
        // The answer is "not valid" unless a case below replaces it, so an unknown token or a
        // wrong app token is refused.
        Json data = {{"is_valid", false}};
        // The services have to present the app token from the configuration written below. If they
        // sent another, even the good sign-ins would fail.
        if (req.get_param_value("access_token") == "test-app|secret") {
            // The other two known tokens name the same user and each differs from the good one in
            // a single point, the app or the validity, so each refusal has one cause.
            if (token == "fay-token")
                data = {{"app_id", "tambrel-test"}, {"is_valid", true}, {"user_id", "10001"}};
            else if (token == "other-app-token")
                data = {{"app_id", "someone-else"}, {"is_valid", true}, {"user_id", "10001"}};
            else if (token == "expired-token")
                data = {{"app_id", "tambrel-test"}, {"is_valid", false}, {"user_id", "10001"}};
        }
        res.set_content(dumpJson(Json{{"data", data}}), "application/json");
    });
    // The port is chosen here, before the services start, because they get it on their command
    // line.
    const int graphPort = graph.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { graph.listen_after_bind(); });
    // The setup function writes the whole configuration file anew, so the key and the limits the
    // fixture relies on are repeated beside the app token.
    ServicesHarness services(
        {"--facebook-graph", "http://127.0.0.1:" + std::to_string(graphPort) + "/v1/", "--facebook-app-id",
         "tambrel-test"},
        [](const std::filesystem::path& dir) {
            std::ofstream(dir / "fixture/config.json")
                << R"({"api_key": ")" << kTestApiKey
                << R"(", "max_jewel_raise": 100, "accounts_per_device": 3, "facebook_app_token": "test-app|secret"})";
        });
    auto facebook = [&](const std::string& fbId, const std::string& token,
                        const std::string& device = "device-1") {
        Json user = {{"fb_id", fbId},      {"name", "Fay Doe"}, {"gender", "1"},        {"first_name", "Fay"},
                     {"last_name", "Doe"}, {"middle_name", ""}, {"access_token", token}};
        // Without a token the field is left out altogether, which is the record of a client that
        // sends an id and nothing to prove it.
        if (token.empty())
            user.erase("access_token");
        return services
            .apiPost("insert_user", {{"jewels", "4"}, {"data_user", dumpJson(user)}}, "sv2", device)
            .json();
    };
    struct Case {
        const char* what;
        std::string fbId, token;
    };
    for (const Case& c : std::vector<Case>{{"no token: an id alone", "10001", ""},
                                           {"a token Graph does not know", "10001", "made-up"},
                                           {"another app's token", "10001", "other-app-token"},
                                           {"a token no longer valid", "10001", "expired-token"},
                                           {"someone else's id with a good token", "10002", "fay-token"}})
        EXPECT_EQ(facebook(c.fbId, c.token)["result"], 4) << c.what;

    // No sign-up comes before this: the first confirmed sign-in creates the account.
    Json first = facebook("10001", "fay-token");
    ASSERT_EQ(first["result"], 1);
    EXPECT_EQ(first["user"]["Fb_Id"], "10001") << "the player's own record keeps the id";
    EXPECT_EQ(first["user"]["FullName"], "Fay Doe");
    // The account is found by its Facebook id, so another device reaches the same UserId.
    Json second = facebook("10001", "fay-token", "device-9");
    EXPECT_EQ(second["user"]["UserId"], first["user"]["UserId"]);
    EXPECT_NE(second["user"]["Pwd"], first["user"]["Pwd"]) << "each device gets its own session";
    // Four of the refused cases carry a token and two sign-ins succeed, which makes six checks.
    // Fewer would mean that a token was accepted or refused without asking.
    EXPECT_GE(checks.load(), 6);

    // Rankings never publish the id a Facebook sign-in is made with.
    services.apiPost("get_scores_by_music", {{"limitStart", "0"},
                                             {"IdMusic", "1"},
                                             {"Score", "40"},
                                             {"Star", "1"},
                                             {"UserId", first["user"]["UserId"]},
                                             {"Pwd", first["user"]["Pwd"]}});
    // The list must hold the one player first; an empty ranking would pass the search for the id
    // without proving anything.
    for (const std::string& action : {"get_scores_by_music2", "get_top_leaderboard"}) {
        HttpReply ranking = services.api(action, {{"IdMusic", "1"}, {"limitStart", "0"}});
        ASSERT_EQ(ranking.json()["list_data"].size(), 1u) << action;
        EXPECT_EQ(ranking.body.find("10001"), std::string::npos) << action << ": " << ranking.body;
    }

    // Graph unreachable: nobody signs in through Facebook.
    graph.stop();
    // The serving thread returns once the server has been stopped, so joining it before stop()
    // would wait forever.
    serving.join();
    // This is the token that signed in twice above, so an earlier confirmation does not stand in
    // for a new one.
    EXPECT_EQ(facebook("10001", "fay-token")["result"], 4);

    // A record that cannot be read gives 0, while a readable one with an empty id is a refused
    // sign-in and gives 4.
    EXPECT_EQ(services.apiPost("insert_user", {{"data_user", "not json"}}).json()["result"], 0);
    EXPECT_EQ(services.apiPost("insert_user", {{"data_user", R"({"fb_id": ""})"}}).json()["result"], 4);
}

TEST(ServicesAccounts, WithoutGraphTheStandInSdksSignedTokensSignIn)
{
    ServicesHarness services;
    auto facebook = [&](const std::string& fbId, const std::string& token) {
        Json user = {{"fb_id", fbId}, {"name", "Local Player"}, {"access_token", token}};
        return services.apiPost("insert_user", {{"jewels", "0"}, {"data_user", dumpJson(user)}})
            .json()["result"];
    };
    // The first argument is the key the token is signed with and the last the user it names; the
    // refused cases below vary one or the other.
    const std::string token =
        standInAccessToken("tambrel-local-facebook", "tambrel-local", "100000000000001");
    EXPECT_EQ(facebook("100000000000001", token), 1);
    EXPECT_EQ(facebook("100000000000002", token), 4) << "the token names its own user";
    // This token names the right user, so the signature is the one thing wrong with it.
    EXPECT_EQ(
        facebook("100000000000002", standInAccessToken("a-guessed-key", "tambrel-local", "100000000000002")),
        4);
    EXPECT_EQ(facebook("100000000000001", token.substr(0, token.size() - 1) + "0"), 4);
}

TEST(ServicesAccounts, PasswordsAndTokensNeverReachTheDatabaseInTheClear)
{
    ServicesHarness services;
    const std::string password = "correct horse battery staple";
    Json a = login(services, "signup", "ann", password);
    Json b = login(services, "signup", "bob", password);
    ASSERT_EQ(a["result"], 1);
    ASSERT_EQ(b["result"], 1);
    ASSERT_TRUE(services.stop()); // everything is on disk once the process has ended

    const std::string bytes = services.storedText();
    // The user name has to be found first: it proves that the stored data was really read, without
    // which the searches below would pass on nothing.
    ASSERT_NE(bytes.find("ann"), std::string::npos);
    EXPECT_EQ(bytes.find(password), std::string::npos);
    EXPECT_EQ(bytes.find(a["user"]["Pwd"].get<std::string>()), std::string::npos);
    EXPECT_EQ(bytes.find(b["user"]["Pwd"].get<std::string>()), std::string::npos);
}

TEST(ServicesAccounts, DiamondUpdatesAndTheHackRule)
{
    ServicesHarness services; // at most 100 diamonds gained per request in the test fixture
    Json user = login(services, "signup", "ann", "pw")["user"];
    const std::string id = user["UserId"];
    const std::string token = user["Pwd"];
    // The reply is compared as exact text, so the order of its keys counts, and so does a field
    // that should not be there.
    struct Case {
        const char* what;
        Fields form;
        const char* reply;
    };
    // The cases run in order on one balance: 10 - 5 = 5, then 5 + 100 = 105, where it stays. The
    // jump claims 900 where 105 + 1 gives 106. The large reward of 101 is one past the bound. The
    // negative case adds up, 105 - 106 = -1, and is refused for being below zero. A guest has no
    // stored balance to compare with, so the size of the gain decides and no numJewels comes back.
    const std::vector<Case> cases = {
        {"spend",
         {{"jewels", "5"}, {"jewelsUpdate", "5"}, {"isPlus", "False"}, {"UserId", id}, {"Pwd", token}},
         R"({"result":1,"numJewels":5})"},
        {"earn within the bound",
         {{"jewels", "105"}, {"jewelsUpdate", "100"}, {"isPlus", "True"}, {"UserId", id}, {"Pwd", token}},
         R"({"result":1,"numJewels":105})"},
        {"a claimed jump",
         {{"jewels", "900"}, {"jewelsUpdate", "1"}, {"isPlus", "True"}, {"UserId", id}, {"Pwd", token}},
         R"({"result":1,"isHack":true})"},
        {"a large reward",
         {{"jewels", "150"}, {"jewelsUpdate", "101"}, {"isPlus", "True"}, {"UserId", id}, {"Pwd", token}},
         R"({"result":1,"isHack":true})"},
        {"a negative balance",
         {{"jewels", "-1"}, {"jewelsUpdate", "106"}, {"isPlus", "False"}, {"UserId", id}, {"Pwd", token}},
         R"({"result":1,"isHack":true})"},
        {"a guest", {{"jewels", "40"}, {"jewelsUpdate", "30"}, {"isPlus", "True"}}, R"({"result":1})"},
        {"a guest's large reward",
         {{"jewels", "4000"}, {"jewelsUpdate", "3990"}, {"isPlus", "True"}},
         R"({"result":1,"isHack":true})"},
        {"an unknown account",
         {{"jewels", "1"}, {"jewelsUpdate", "1"}, {"isPlus", "True"}, {"UserId", "4242"}, {"Pwd", token}},
         R"({"result":0,"error":"session"})"},
        // Knowing a player's id is not enough to set their balance.
        {"no session token",
         {{"jewels", "50"}, {"jewelsUpdate", "1"}, {"isPlus", "False"}, {"UserId", id}},
         R"({"result":0,"error":"session"})"},
        {"a wrong session token",
         {{"jewels", "50"}, {"jewelsUpdate", "1"}, {"isPlus", "False"}, {"UserId", id}, {"Pwd", "pw"}},
         R"({"result":0,"error":"session"})"},
        {"no balance",
         {{"jewelsUpdate", "1"}, {"isPlus", "True"}, {"UserId", id}, {"Pwd", token}},
         R"({"result":0,"error":"jewels"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(services.apiPost("update_jewel", c.form).body, c.reply) << c.what;
    // The sign-in sends a balance of 10 and still gets 105 back, so the stored balance wins over
    // the one sent along.
    EXPECT_EQ(login(services, "signin", "ann", "pw")["user"]["Jewel"], 105)
        << "refused updates changed nothing";
}

TEST(ServicesAccounts, ASignUpCarryingTheWholeProgressOfTheDeviceIsAccepted)
{
    ServicesHarness services;
    Json records = Json::array();
    // i % 3 + 1 spreads the 200 records over songs 1, 2 and 3, so the reply has three scores:
    // repeated records of a song are merged into one.
    for (int i = 0; i < 200; ++i)
        records.push_back({{"IdMusic", std::to_string(i % 3 + 1)}, {"star", 1}, {"score", 100 + i}});
    const Fields extra = {{"data_scores", dumpJson(records)}};
    // This guards the test itself: if the records became fewer or shorter, a small form would be
    // accepted without showing that a large one is.
    ASSERT_GT(formEncode(extra).size(), 8192u);
    Json reply = login(services, "signup", "dee", "pw", "device-1", extra);
    EXPECT_EQ(reply["result"], 1) << dumpJson(reply);
    EXPECT_EQ(reply["scores"].size(), 3u) << dumpJson(reply);
}

TEST(ServicesAccounts, WrongPasswordsDelayTheNextTryWithoutLockingTheOwnerOut)
{
    ServicesHarness services;
    // Signing up from a named device makes that device known to the account, which is what lets
    // the owner past the delays below. The second account takes no wrong guesses of its own.
    ASSERT_EQ(login(services, "signup", "eve", "right", "eves-phone")["result"], 1);
    ASSERT_EQ(login(services, "signup", "fay", "right", "fays-phone")["result"], 1);
    // Five wrong guesses from five addresses of one network, then the right password from a sixth.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(loginFrom(services, "127.0.0." + std::to_string(10 + i), "EVE", "wrong")["result"], 4);
    // While the delay runs, the right password gets the same 4 as a wrong one, so the reply does
    // not tell whether the guess was good.
    EXPECT_EQ(loginFrom(services, "127.0.0.20", "eve", "right")["result"], 4)
        << "a new address and another spelling of the name share the account's delay";
    EXPECT_EQ(login(services, "signin", "eve", "right", "eves-phone")["result"], 1)
        << "the owner's own device signs in at once";
    for (int i = 0; i < 5; ++i)
        loginFrom(services, "127.0.0.30", "eve", "wrong");
    // This address has not tried before; the delay belongs to the account and so meets it too.
    EXPECT_EQ(loginFrom(services, "127.0.0.31", "eve", "right")["result"], 4);
    // The delay is a second after the fifth failure, doubling with each one after: waiting it out is enough.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // The 1100 ms pass a delay of one second with little to spare. Ten failures added up would
    // make it 32 seconds (1, 2, 4, 8, 16, 32 from the fifth on), so the two rounds of wrong
    // guesses do not count as one run.
    EXPECT_EQ(loginFrom(services, "127.0.0.31", "eve", "right")["result"], 1);

    // One network guessing at many names is held back, whatever its last address part.
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(loginFrom(services, "127.0.0." + std::to_string(40 + i), "nobody" + std::to_string(i),
                            "x")["result"],
                  4);
    EXPECT_EQ(loginFrom(services, "127.0.0.99", "fay", "right")["result"], 4);
    EXPECT_EQ(loginFrom(services, "127.0.1.99", "fay", "right")["result"], 1)
        << "another network is not held";
    EXPECT_EQ(loginFrom(services, "127.0.0.99", "fay", "right", "fays-phone")["result"], 1)
        << "the owner's device is not held by its network's guesses";
}

TEST(ServicesAccounts, ANetworkMakesOnlySoManyAccountsAnHour)
{
    // Both limits answer with 5, so the one for devices is raised well out of the way and a 5 here
    // can only come from the network's.
    ServicesHarness services({"--accounts-per-network-hour", "3", "--accounts-per-device", "100"});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loginFrom(services, "127.0.0." + std::to_string(2 + i), "new" + std::to_string(i), "pw", "",
                            "signup")["result"],
                  1);
    // The address and its device have made no account yet; the three made by its neighbours are
    // what count.
    EXPECT_EQ(loginFrom(services, "127.0.0.9", "new3", "pw", "", "signup")["result"], 5) << "account_limit";
    // The refused name is still free, and another network has its own count.
    EXPECT_EQ(loginFrom(services, "127.0.1.9", "new3", "pw", "", "signup")["result"], 1);
    EXPECT_EQ(loginFrom(services, "127.0.0.9", "new0", "pw")["result"], 1) << "signing in is not limited";
}

TEST(ServicesAccounts, SessionsExpireAndEachUserHoldsABoundedNumber)
{
    ServicesHarness services({"--sessions-per-user", "3", "--session-days", "30"});
    std::vector<Json> users;
    // The first round creates the account and the rest sign in to it, so five tokens are handed
    // out for one user. Moving the stored times back after each round keeps them a minute apart;
    // sign-ins within the same second would leave open which is the oldest.
    for (int i = 0; i < 5; ++i) {
        users.push_back(login(services, i == 0 ? "signup" : "signin", "ann", "pw")["user"]);
        age(services, "UPDATE sessions SET created_at = created_at - 60"); // one sign-in a minute
    }
    // With three sessions allowed, the fourth sign-in pushes out number 0 and the fifth number 1.
    const std::vector<bool> lives = {false, false, true, true, true};
    for (size_t i = 0; i < users.size(); ++i)
        EXPECT_EQ(sessionLives(services, users[i]), lives[i]) << "sign-in " << i << ": the oldest go first";

    // Thirty-one days after its sign-in a session is over; a newer one still holds.
    age(services, "UPDATE sessions SET created_at = created_at - 31 * 86400 WHERE created_at = (SELECT "
                  "MIN(created_at) FROM sessions)");
    // Number 2 is the oldest session left, so it is the one MIN(created_at) picked. Moved back 31
    // days, it is past the 30 allowed.
    EXPECT_FALSE(sessionLives(services, users[2]));
    EXPECT_EQ(autoLogin(services, users[2])["result"], 4) << "an expired session signs the device out";
    EXPECT_TRUE(sessionLives(services, users[3]));
    // The newest token can still be exchanged, and the token it yields is tried at once to show
    // that it was really stored.
    Json renewed = autoLogin(services, users[4]);
    ASSERT_EQ(renewed["result"], 1);
    EXPECT_TRUE(sessionLives(services, renewed["user"]));
}

TEST(ServicesAccounts, ABalanceRisesOnlyAsFarAsADaysRaisesAllow)
{
    ServicesHarness services({"--max-jewel-raise-per-day", "250"}); // at most 100 a request
    Json user = login(services, "signup", "ann", "pw")["user"];     // from a guest balance of 10
    // The claimed gain is 100 each time, so the target has to be 100 above the stored balance;
    // otherwise the sum would be refused and the day's limit not reached.
    auto raiseTo = [&](int jewels) {
        return services
            .apiPost("update_jewel", {{"jewels", std::to_string(jewels)},
                                      {"jewelsUpdate", "100"},
                                      {"isPlus", "True"},
                                      {"UserId", user["UserId"]},
                                      {"Pwd", user["Pwd"]}})
            .body;
    };
    EXPECT_EQ(raiseTo(110), R"({"result":1,"numJewels":110})");
    EXPECT_EQ(raiseTo(210), R"({"result":1,"numJewels":210})");
    // The raise is within the bound for one request and its sum is right, 210 + 100 = 310, so the
    // day's limit is what refuses it.
    EXPECT_EQ(raiseTo(310), R"({"result":1,"isHack":true})") << "10 + 100 + 100 + 100 passes the day's 250";
    EXPECT_EQ(login(services, "signin", "ann", "pw")["user"]["Jewel"], 210);
    // The window start moves back 25 hours, an hour more than a day, and the claim refused above
    // is then accepted unchanged.
    age(services, "UPDATE jewel_raises SET window_start = window_start - 25 * 3600");
    EXPECT_EQ(raiseTo(310), R"({"result":1,"numJewels":310})") << "a day later the budget is back";
}
