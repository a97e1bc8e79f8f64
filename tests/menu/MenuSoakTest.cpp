// The menu's screens and dialogs left open: each stands for ten minutes of game time with its
// memory, objects, routines, timers, tweens and the drawing of its frame as they were after the
// first minute.
#include "MenuFixture.h"

#include "Library/WebService.h"
#include "app/mysongs/MySongs.h"
#include "app/dialogs/UIAlert.h"
#include "app/dialogs/UIBoxLoading.h"
#include "menu/SongsTableView.h"
#include "menu/UIBoxLanguage.h"
#include "support/Soak.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

using namespace platform;

namespace {

constexpr int kMinute = 60 * 60; // frames

class MenuSoakTest : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // The leaderboard's requests go to a closed loopback port: they fail as an unreachable server's.
        Library::WebService::Init("zuzavaravud", std::vector<Library::WebService::HttpServerInfo>{
                                                     {0, "http://127.0.0.1:9/", "sv2"}});
    }
    void TearDown() override
    {
        MySongs::SetCharter({});
        MenuFixture::TearDown();
    }

    // Two of the player's own songs, charted by a charter that hands back a demo song's chart.
    void putPlayerSongs()
    {
        MySongs::SetCharter(
            [](const std::string&, const std::function<void(float)>& progress, const std::atomic<bool>&) {
                progress(0.5f);
                std::ifstream in(std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/morning-lanterns.mid",
                                 std::ios::binary);
                ChartWorker::ChartResult result;
                result.midi.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                return result;
            });
        std::filesystem::create_directories(data / "my-songs");
        std::ofstream(data / "my-songs" / "Sunday Drive.mp3", std::ios::binary) << "the player's song";
        std::ofstream(data / "my-songs" / "Night Bus.mp3", std::ios::binary) << "another of them";
    }

    static bool playerSongsCharted()
    {
        if (!MySongs::Idle() || MySongs::Entries().size() != 2)
            return false;
        for (const MySongs::Entry& entry : MySongs::Entries())
            if (entry.state != MySongs::Entry::State::Charted)
                return false;
        return true;
    }
};

} // namespace

TEST_F(MenuSoakTest, EveryScreenLeftOpenForTenMinutesHoldsItsMemoryObjectsAndWork)
{
    struct Case {
        const char* screen;
        std::function<void()> reach;
    };
    const std::vector<Case> cases{
        {"song list", [this] { openMenu(); }},
        {"adventure map", [this] { openTab("adventure"); }},
        {"leaderboard", [this] { openTab("leaderboard"); }},
        {"settings", [this] { openTab("settings"); }},
        {"my songs",
         [this] {
             putPlayerSongs();
             openMenu();
             const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             while (!playerSongsCharted() && std::chrono::steady_clock::now() < until) {
                 step();
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
             }
             ASSERT_TRUE(playerSongsCharted());
             step();
             SongsTableView* list =
                 find("Tabs/TabContent/songs/SongsTableView")->GetComponent<SongsTableView>();
             ASSERT_GE(list->tableView->GetIndexAtId("group_my"), 0);
         }},
        {"language chooser",
         [this] {
             openTab("settings");
             UIBoxLanguage::Show();
             stepSeconds(0.5);
             ASSERT_TRUE(UIBoxLanguage::IsShowing());
         }},
        {"alert",
         [this] {
             openMenu();
             UIAlert::Show("Connection", "The server could not be reached.", {"txt_ok", "txt_cancel"});
             stepSeconds(0.5);
             ASSERT_TRUE(UIAlert::IsShowing());
         }},
        {"loading box",
         [this] {
             openMenu();
             UIBoxLoading::Show();
             stepSeconds(0.5);
             ASSERT_TRUE(UIBoxLoading::IsShowing());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        c.reach();
        // A minute for the screen to settle: its fades, first requests and first allocations.
        step(kMinute);
        testing_support::ExpectSteadyOver(9 * kMinute, [] { step(); });
        World::Clear();
        Routines::Clear();
        MySongs::Shutdown();
    }
}
