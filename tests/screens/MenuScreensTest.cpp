// The menu's screens in the checked languages at each window shape, over long names: the song list
// with the player's own songs, the adventure map, the leaderboard, the settings and the language
// chooser, and the shell's dialogs over the menu (alert, toast, waiting box, sign-in). Every text
// the frame draws stays inside its box, the screen and its masks.
#include "Library/webservice/WebServiceFixture.h"
#include "ScreenLook.h"
#include "ScreensData.h"

#include "app/dialogs/Toast.h"
#include "app/dialogs/UIAlert.h"
#include "app/dialogs/UIBoxLoading.h"
#include "app/mysongs/ChartWorker.h"
#include "app/mysongs/MySongs.h"
#include "app/scene/SceneController.h"
#include "app/services/UserController.h"
#include "app/store/Global.h"
#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "menu/LeaderboardMenuTableView.h"
#include "menu/ListRankTableView.h"
#include "menu/MenuScene.h"
#include "menu/UIBoxCalibration.h"
#include "menu/UIBoxLanguage.h"
#include "menu/UIListRank.h"
#include "menu/UILogin.h"
#include "platform/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/device/Resources.h"
#include "platform/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace platform;
using namespace screens;

namespace {

// Opens the real menu scene against a local test server and captures each screen or dialog with
// look.Check, once for every look the suites below supply. SetUp puts the stored user, the long
// catalogues, the server's reply and two song files in place before any scene is built. A test
// then calls openTab, which waits for the charting worker, opens what it wants to see, steps
// frames until that has settled and checks it. Simulated time moves only through step, while the
// worker and the server run in wall time, so waiting for them goes through stepUntil.
class MenuScreens : public webservice_test::WebServiceFixture, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override
    {
        // The base comes first, since the server and the data folder used below belong to it;
        // TearDown calls it last for the same reason.
        WebServiceFixture::SetUp();
        Resources::SetAssetsPath(std::string(TAMBREL_SOURCE_DIR) + "/assets");
        Stored::Load();
        look.Apply(GetParam());
        Stored::SetDataApp(
            "User", JSONNode::Parse(std::string(R"({"UserId":"42","FullName":")") + kPlayerName + R"("})"));
        UserController::SetDiamonds(1234567, true);
        Global::dataLoadSongs = LongCatalogue();
        Global::dataLoadSongsAdventure = LongAdventure();
        // The reply is registered before InitServers, so it is ready for the first request.
        api.reply("sv2", {200, LongLeaderboard()});
        InitServers();
        // The player's own songs: one charted, one that is no song at all, both with long names.
        const std::filesystem::path folder = dataDir / "my-songs";
        std::filesystem::create_directories(folder);
        // The contents need not be audio, because the charter set below goes by the file's path
        // and does not open it.
        std::ofstream(folder / "Sunday Drive Along the Coast Road With the Windows Down.mp3") << "a song";
        std::ofstream(folder / "A Letter to Everyone Who Ever Danced in the Kitchen.mp3") << "a letter";
        // Stands in for real charting. A path containing "Letter" gives an error key, and any
        // other gets the bytes of a bundled MIDI file, so the list shows one finished song and one
        // failed one without decoding audio.
        MySongs::SetCharter(
            [](const std::string& path, const std::function<void(float)>&, const std::atomic<bool>&) {
                ChartWorker::ChartResult result;
                if (path.find("Letter") != std::string::npos) {
                    result.errorKey = "mysong_error_not_audio";
                    return result;
                }
                std::ifstream in(std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/morning-lanterns.mid",
                                 std::ios::binary);
                result.midi.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                return result;
            });
        SceneController::RegisterScene("Menu", BuildMenuScene);
        // A bare object is enough for the game's scene, as these tests look only at the menu.
        World::RegisterScene("GamePlay", [] { GameObject::Create("gameplay-root"); });
    }
    void TearDown() override
    {
        // The worker is shut down before its charter is taken away, so that the function is not
        // replaced while a song may still be charting.
        MySongs::Shutdown();
        MySongs::SetCharter({});
        World::Clear();
        Routines::Clear();
        EventSystem::Reset();
        look.Close();
        Resources::SetAssetsPath("");
        WebServiceFixture::TearDown();
    }

    static void step(int frames = 1)
    {
        // Each frame is a fixed 1/60 s whatever the wall clock says, so step(60) is one second of
        // animation.
        for (int i = 0; i < frames; ++i)
            App::Step(1.0 / 60.0);
    }
    // Frames while the worker charts and the server answers in wall time, at most 20 s of it.
    static bool stepUntil(const std::function<bool()>& done)
    {
        // The condition is tested before the first frame, so one that already holds costs no
        // frames. On a timeout the result is false, and the caller's assertion reports it.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            step();
            // The short sleep gives the worker and server threads time to run; without it the loop
            // would race through simulated time while waiting for them.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static bool mySongsSettled()
    {
        // Only waiting and charting entries hold this up, so a song that ended in an error counts
        // as settled. An empty list passes the loop too, which leaves the answer to the two checks
        // after it.
        for (const MySongs::Entry& entry : MySongs::Entries())
            if (entry.state == MySongs::Entry::State::Waiting ||
                entry.state == MySongs::Entry::State::Charting)
                return false;
        return MySongs::Idle() && MySongs::Undrained() == 0;
    }

    // The menu on one tab, once its opening fade is over and the player's songs are charted.
    void openTab(const std::string& tab)
    {
        JSONNode parameters = JSONNode::NewObject();
        parameters["tab"] = tab;
        SceneController::GotoScene("Menu", parameters);
        // Two frames let the scene change happen, so that the language is applied to the new
        // menu's texts.
        step(2);
        look.ApplyLanguage();
        ASSERT_TRUE(stepUntil(mySongsSettled));
        // One second of frames for the opening fade.
        step(60);
    }

    static GameObject* find(const std::string& path)
    {
        // The path starts below the canvas. A missing canvas or a missing step on the path gives
        // null.
        GameObject* canvas = GameObject::Find("Canvas");
        Transform* t = canvas ? canvas->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }

    ScreenLook look;
};

} // namespace

TEST_P(MenuScreens, TheSongListWithThePlayersOwnSongs)
{
    openTab("songs");
    look.Check("songs");
}

TEST_P(MenuScreens, TheAdventureMap)
{
    openTab("adventure");
    look.Check("adventure");
}

TEST_P(MenuScreens, TheLeaderboard)
{
    openTab("leaderboard");
    GameObject* page = find("Tabs/TabContent/leaderboard/ListArea/LeaderboardMenuTableView");
    ASSERT_NE(page, nullptr);
    auto* list = page->GetComponent<LeaderboardMenuTableView>();
    // Not loading is no proof by itself, as it may also hold before a request has begun, so rows
    // are required as well. On failure the message lists each request the server received, which
    // shows whether the page was asked for at all.
    ASSERT_TRUE(stepUntil([&] { return !list->isLoading && list->tableView->GetNumRows() > 0; })) << [&] {
        std::string s;
        for (const auto& h : api.Hits())
            s += h.root + " " + h.path + "?" + h.query + "\n";
        return s;
    }();
    step(30);
    look.Check("leaderboard");
}

TEST_P(MenuScreens, ASongsRankingOpenedFromTheLeaderboard)
{
    openTab("leaderboard");
    auto* list = find("Tabs/TabContent/leaderboard/ListArea/LeaderboardMenuTableView")
                     ->GetComponent<LeaderboardMenuTableView>();
    ASSERT_TRUE(stepUntil([&] { return !list->isLoading && list->tableView->GetNumRows() > 0; }));
    UIListRank* screen = find("UIListRank")->GetComponent<UIListRank>();
    ASSERT_NE(screen, nullptr);
    // The song reaches the ranking through a static member, so it is set before the screen is
    // shown.
    ListRankTableView::dataSong = LongCatalogue().Get("data").At(0);
    screen->Show();
    ListRankTableView* rank = screen->listRankTableView.get();
    // More than one row is required here, so the check waits for a real list of players.
    ASSERT_TRUE(stepUntil([&] { return !rank->isLoading && rank->tableView->GetNumRows() > 1; }));
    step(60);
    look.Check("song-ranking");
}

TEST_P(MenuScreens, TheCalibrationBox)
{
    openTab("settings");
    UIBoxCalibration::Show();
    step(60);
    ASSERT_TRUE(UIBoxCalibration::IsShowing());
    look.Check("calibration");
}

TEST_P(MenuScreens, TheSettingsAndTheLanguageChooser)
{
    openTab("settings");
    // The settings are checked before the chooser opens, since it would cover them.
    look.Check("settings");
    UIBoxLanguage::Show();
    step(60);
    ASSERT_TRUE(UIBoxLanguage::IsShowing());
    look.Check("language");
}

TEST_P(MenuScreens, TheShellsDialogsOverTheMenu)
{
    openTab("songs");
    // The callbacks are empty because no button is pressed; the box is closed with Hide.
    UIAlert::Show(
        Language::Get("txt_restore_setting"), Language::Get("restore_setting"),
        {Language::Get("txt_ok"), Language::Get("txt_cancel")}, [] {}, [] {});
    step(60);
    ASSERT_TRUE(UIAlert::IsShowing());
    look.Check("alert");
    // Each dialog is hidden and given a second to go before the next one opens, so every check
    // sees a single dialog over the menu.
    UIAlert::Hide();
    step(60);

    Toast::Show(Language::Get("timeout_error"));
    step(30);
    ASSERT_TRUE(Toast::IsShowing());
    look.Check("toast");
    Toast::Hide(0);
    step(60);

    UIBoxLoading::Show(Language::Get("please_wait"));
    step(30);
    ASSERT_TRUE(UIBoxLoading::IsShowing());
    look.Check("loading");
    UIBoxLoading::Hide();
    step(60);

    UILogin::ShowLogin();
    step(60);
    ASSERT_TRUE(UILogin::IsShowing());
    look.Check("sign-in");
}

// One run of every test above for each look at this window size. The prefix keeps the three shapes
// apart in the test names, and LookName supplies the rest.
INSTANTIATE_TEST_SUITE_P(Portrait, MenuScreens, ::testing::ValuesIn(LooksAt(720, 1280)), LookName());
INSTANTIATE_TEST_SUITE_P(Landscape, MenuScreens, ::testing::ValuesIn(LooksAt(1280, 720)), LookName());
INSTANTIATE_TEST_SUITE_P(Desktop, MenuScreens, ::testing::ValuesIn(LooksAt(1920, 1080)), LookName());
