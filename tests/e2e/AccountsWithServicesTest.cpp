// Accounts against a real tambrel-services: a scripted headless run that signs up through the login
// box by object paths, and then, in this process over real HTTP, the automatic sign-in (result 4
// signing out silently), sign-out restoring the guest balance, a diamond continue that lowers the
// balance on the device and on the server, the "isHack" rollback and the five-retry rule against
// the services' hang switch. A known password is looked for in the game's log, its data folder,
// the services' log and their database: it is never there.
#include "AppRun.h"
#include "Library/WebService.h"
#include "Library/libString.h"
#include "app/progress/LevelData.h"
#include "app/progress/LevelDataAdventure.h"
#include "app/services/UserController.h"
#include "app/store/ConfigApp.h"
#include "app/store/Stored.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/json/JSONNode.h"
#include "platform/json/Settings.h"
#include "platform/net/Http.h"
#include "support/FrameLoop.h"
#include "tools/services/ServicesHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using platform::JSONNode;
using services::test::ServicesHarness;

namespace {

constexpr const char* kPassword = "Tr0ub4dor-e2e-7731";
constexpr const char* kUserName = "lantern_fox";

std::string tap(double t, const std::string& path)
{
    return R"({"t": )" + std::to_string(t) + R"(, "tap": ")" + path + R"("})";
}

// Every file of a folder, whole, one after the other.
std::string folderBytes(const fs::path& dir)
{
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            all += e2e::readFile(entry.path());
    return all;
}

class AccountsWithServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = services.dir() / "game";
        data = dir / "data";
        fs::create_directories(data);
        base = "http://127.0.0.1:" + std::to_string(services.port());
        std::ofstream(dir / "config.json")
            << R"({"UrlServers": [{"index": 0, "name": "sv2", "server": ")" << base
            << R"(/sv2/api/"}, {"index": 1, "name": "sv1", "server": ")" << base
            << R"(/sv1/api/"}], "X_API_KEY": ")" << services::test::kTestApiKey << R"("})";
    }

    // The game from launch with a touch script; the log is what it printed.
    int runGame(const std::string& script, const std::string& args)
    {
        std::ofstream(dir / "script.json") << script;
        const std::string command = std::string(TAMBREL_BINARY_DIR) + "/bin/tambrel --headless --data-dir " +
                                    data.string() + " --config " + (dir / "config.json").string() +
                                    " --script " + (dir / "script.json").string() + " " + args +
                                    " --report " + (dir / "report.json").string() + " >> " +
                                    (dir / "log.txt").string() + " 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    JSONNode showSave() { return e2e::showSave(data); }

    // This process as the game, on the same data folder and services.
    void useInProcess()
    {
        platform::Log::SetQuiet(true);
        platform::Device::SetDataPath(data.string());
        ConfigApp::X_API_KEY = services::test::kTestApiKey;
        Library::LibrarySettings::Configure(ConfigApp::ForLibrary());
        Stored::Load();
        LevelData::Load();
        LevelDataAdventure::Load();
        Library::WebService::Init(
            "zuzavaravud", std::vector<Library::WebService::HttpServerInfo>{{0, base + "/sv2/api/", "sv2"},
                                                                            {1, base + "/sv1/api/", "sv1"}});
    }
    static bool runUntil(const std::function<bool()>& done, double frameSeconds = 0)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            testing_support::StepFrame(frameSeconds);
            platform::Http::Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The server's balance of the account, read through a sign-in of its own.
    int serverJewels()
    {
        const auto reply = services.apiPost(
            "insert_user", {{"data_user", std::string(R"({"UserName":")") + kUserName + R"(","Pwd":")" +
                                              kPassword + R"(","type":"signin"})"}});
        const JSONNode body = JSONNode::Parse(reply.body);
        EXPECT_EQ(body.Get("result").AsInt(), 1) << reply.body;
        return body.Get("user").Get("Jewel").AsInt();
    }
    void signUpThroughTheLoginBox()
    {
        const std::string box = "Canvas/UILogin/Panel/Box/";
        const std::string script =
            "[" + tap(2.5, "Canvas/Header/Player") + ", " + tap(2.8, box + "CreateAccount") + ", " +
            tap(3.0, box + "Username") + R"(, {"t": 3.2, "text": ")" + kUserName +
            R"("}, {"t": 3.4, "key": "Tab"}, {"t": 3.6, "text": ")" + kPassword +
            R"("}, {"t": 3.8, "key": "Return"},)" +
            R"({"t": 3.9, "waitWhile": "Canvas/UIBoxLoading/Panel"}, {"t": 4.5, "key": "back"}])";
        ASSERT_EQ(runGame(script, "--quit-after 600"), 0) << e2e::readFile(dir / "log.txt");
    }

    // A headless game runs its clock far ahead of the wall clock, so the sign-up's 30 s on the game
    // clock may pass while a slow password hash is still running on the services; the fewest
    // iterations they allow keep the hash well inside it.
    ServicesHarness services{{"--pbkdf2-iterations", "1000"}};
    fs::path dir, data;
    std::string base;
};

TEST_F(AccountsWithServices, ASignUpThroughTheLoginBoxKeepsThePasswordOutOfEveryLogAndFile)
{
    signUpThroughTheLoginBox();
    const std::string log = e2e::readFile(dir / "log.txt");
    EXPECT_NE(log.find("Toast: Your account is ready"), std::string::npos) << log;
    const JSONNode report = JSONNode::Parse(e2e::readFile(dir / "report.json"));
    EXPECT_EQ(report.Get("scene").Value(), "Menu") << report.ToString();
    // The back key after the sign-up quit the menu: the box had closed itself.
    EXPECT_LT(report.Get("seconds").AsDouble(), 600);

    const JSONNode save = showSave();
    const JSONNode user = save.Get("app data").Get("content").Get("User");
    EXPECT_EQ(user.Get("UserName").Value(), kUserName) << save.ToString();
    EXPECT_FALSE(user.Get("UserId").Value().empty());
    EXPECT_GE(serverJewels(), 0);

    struct Place {
        const char* name;
        std::string text;
    };
    std::string db = e2e::readFile(services.dbPath());
    for (const char* suffix : {"-wal", "-journal"})
        if (fs::exists(services.dbPath().string() + suffix))
            db += e2e::readFile(services.dbPath().string() + suffix);
    for (const Place& place :
         {Place{"game log", log}, Place{"show-save", save.ToString()},
          Place{"data folder", folderBytes(data)}, Place{"services log", services.stderrText()},
          Place{"services request log", services.get("/__admin/requests").body},
          Place{"services database", db}})
        EXPECT_EQ(place.text.find(kPassword), std::string::npos) << place.name;
}

TEST_F(AccountsWithServices, AutomaticSignInSignOutAndTheBalanceAgainstTheServer)
{
    signUpThroughTheLoginBox();
    useInProcess();
    ASSERT_FALSE(UserController::GetInfo().IsNone()) << e2e::readFile(dir / "log.txt");
    const int start = UserController::GetDiamonds();

    // The stored record signs in again silently.
    int logins = 0;
    UserController::InsertUser(
        UserController::GetInfo(), [&] { ++logins; }, {}, "auto");
    ASSERT_TRUE(runUntil([&] { return logins > 0; }));
    EXPECT_FALSE(UserController::GetInfo().IsNone());

    // Diamonds won, then a signed-in spend (a diamond continue): both reach the device and the server.
    bool done = false;
    ASSERT_TRUE(UserController::UpdateDiamonds(
        5, true, [&] { done = true; }, [&](const auto&) { done = true; }));
    ASSERT_TRUE(runUntil([&] { return done; }));
    done = false;
    ASSERT_TRUE(UserController::UpdateDiamonds(
        2, false, [&] { done = true; }, [&](const auto&) { done = true; }));
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(UserController::GetDiamonds(), start + 3);
    EXPECT_EQ(serverJewels(), start + 3);

    // A raise beyond what the server allows in one step is undone.
    std::string error;
    ASSERT_TRUE(
        UserController::UpdateDiamonds(1000000, true, {}, [&](const auto& e) { error = e.at("type"); }));
    ASSERT_TRUE(runUntil([&] { return !error.empty(); }));
    EXPECT_EQ(error, "hack");
    EXPECT_EQ(UserController::GetDiamonds(), start + 3);

    // Sign-out: the guest balance of the device returns, the server keeps the account's.
    const int guest = Stored::GetDataApp("numJewelsDevice").AsInt();
    UserController::Logout();
    EXPECT_TRUE(UserController::GetInfo().IsNone());
    EXPECT_EQ(UserController::GetDiamonds(), guest);
    ASSERT_TRUE(runUntil(
        [&] { return services.get("/__admin/requests").body.find("\"logout\"") != std::string::npos; }));
    EXPECT_EQ(serverJewels(), start + 3);
}

TEST_F(AccountsWithServices, AFacebookSignInIsConfirmedByTheServicesAndAForgedTokenIsNot)
{
    useInProcess();
    struct Case {
        const char* sdk;
        const char* error; // empty: signed in
    };
    for (const Case& c : std::vector<Case>{
             {R"({"login":"success","tokenKey":"a-guess","profile":{"id":"fb-e2e","name":"Ana"}})",
              "error_login"},
             {R"({"login":"success","profile":{"id":"fb-e2e","name":"Ana"}})", ""}}) {
        SCOPED_TRACE(c.sdk);
        platform::Settings::Set("FacebookSdk", JSONNode::Parse(c.sdk));
        bool done = false;
        std::string error;
        UserController::LoginFacebook([&] { done = true; },
                                      [&](const std::map<std::string, std::string>& e) {
                                          error = e.at("type");
                                          done = true;
                                      });
        ASSERT_TRUE(runUntil([&] { return done; }));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(UserController::GetInfo().IsNone(), !error.empty());
    }
    EXPECT_EQ(UserController::GetInfo().Get("Fb_Id").Value(), "fb-e2e");
    EXPECT_EQ(UserController::GetInfo().Get("FullName").Value(), "Ana");
}

TEST_F(AccountsWithServices, AnAutomaticSignInWithAClosedSessionSignsOutSilently)
{
    signUpThroughTheLoginBox();
    useInProcess();
    JSONNode user = UserController::GetInfo();
    ASSERT_FALSE(user.IsNone()) << e2e::readFile(dir / "log.txt");
    user.Set("Pwd", "a-session-the-server-never-gave");
    Stored::SaveDataApp("User", user);
    // Start-up sends it 1 s in; the run's report is written when it quits at 3 s.
    ASSERT_EQ(runGame("[]", "--quit-after 3"), 0);
    useInProcess();
    // Whether the reply came before the quit or not, the device is signed out once it is heard.
    UserController::AutoLogin();
    ASSERT_TRUE(runUntil([&] { return UserController::GetInfo().IsNone(); }));
    EXPECT_EQ(Stored::GetDataApp("User").ToString(), "{}");
    const std::string requests = services.get("/__admin/requests").body;
    EXPECT_NE(requests.find("\"auto\""), std::string::npos);
}

TEST_F(AccountsWithServices, AHangingServerIsAskedSixTimesThenTheSignInReportsTheTimeOut)
{
    useInProcess();
    ASSERT_EQ(
        services.postJson("/__admin/faults", R"({"faults":[{"action":"insert_user","hang":true}]})").status,
        200);
    std::string error;
    JSONNode user = JSONNode::NewObject();
    user.Add("UserName", kUserName);
    user.Add("Pwd", kPassword);
    user.Add("type", "signin");
    UserController::InsertUser(user, {}, [&](const auto& e) { error = e.at("type"); });
    // Each send waits out its 30 s on the game clock.
    ASSERT_TRUE(runUntil([&] { return !error.empty(); }, 0.5));
    EXPECT_EQ(error, "timeout_error");
    const JSONNode log = JSONNode::Parse(services.get("/__admin/requests").body);
    int sends = 0;
    for (const JSONNode& entry : log.Children())
        sends += entry.Get("action").Value() == "insert_user" ? 1 : 0;
    EXPECT_EQ(sends, 6);
}

} // namespace
