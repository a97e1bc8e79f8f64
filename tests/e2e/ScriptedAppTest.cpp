// Whole-app runs driven by touch scripts: start-up from an empty data folder into the menu, the
// tabs and a song row tapped by their paths in the scene, the back key on the pause panel, on the
// continue offer, on an alert, at the end of a run and in the menu (it quits), and scripts that
// name a path the scene does not have or cannot be read.
#include "AppRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using e2e::runApp;

namespace {

constexpr double kFrame = 1.0 / 60.0;
// The first song of the songs tab (row 0 is its first level heading), and the game's tap-to-start
// overlay.
const std::string kFirstSongRow = "Canvas/Tabs/TabContent/songs/SongsTableView/Viewport/Content/Row 1";
const std::string kTapToStart = "Canvas/PlayGame";
// The settings tab's reset row, low on the list: a drag brings it into view.
const std::string kSettingsResetRow =
    "Canvas/Tabs/TabContent/settings/SettingsTableView/Viewport/Content/Row 12";

std::string tap(double t, const std::string& path)
{
    return R"({"t": )" + std::to_string(t) + R"(, "tap": ")" + path + R"("})";
}

} // namespace

TEST(ScriptedApp, StartUpReachesTheMenuAtTwoSeconds)
{
    struct Case {
        double quitAfter;
        std::string scene;
        std::string screen;
    };
    // The menu opens within a frame of 2 s: still loading a frame before, open a frame after.
    for (const Case& c : std::vector<Case>{{2 - kFrame - 0.005, "Loading", "loading"},
                                           {2 + kFrame - 0.005, "Menu", "songs"},
                                           {3, "Menu", "songs"}}) {
        const auto run = runApp("boot", "--quit-after " + std::to_string(c.quitAfter));
        ASSERT_EQ(run.exitCode, 0) << run.log;
        ASSERT_TRUE(run.report.IsObject()) << run.log;
        EXPECT_EQ(run.report.Get("scene").Value(), c.scene) << c.quitAfter;
        EXPECT_EQ(run.report.Get("screen").Value(), c.screen) << c.quitAfter;
        EXPECT_NEAR(run.report.Get("seconds").AsDouble(), c.quitAfter, kFrame) << c.quitAfter;
        EXPECT_FALSE(run.report.HasKey("error")) << run.log;
    }
}

TEST(ScriptedApp, ATapOnASongRowByItsPathOpensTheGame)
{
    const auto run = runApp("row", "--quit-after 5",
                            "[" + tap(2.5, kFirstSongRow) + ", " + tap(4.5, kTapToStart) + "]", true);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_TRUE(run.report.IsObject()) << run.log;
    EXPECT_EQ(run.report.Get("scene").Value(), "GamePlay") << run.log;
    EXPECT_EQ(run.report.Get("screen").Value(), "game") << run.log;
    EXPECT_FALSE(run.report.HasKey("error")) << run.log;
}

TEST(ScriptedApp, TheTabBarsButtonsTappedByPathOpenTheirTabs)
{
    struct Case {
        std::string button;
        std::string screen;
    };
    for (const Case& c : std::vector<Case>{{"Canvas/Tabs/TabBar/1", "adventure"},
                                           {"Canvas/Tabs/TabBar/2", "leaderboard"},
                                           {"Canvas/Tabs/TabBar/3", "settings"},
                                           {"Canvas/Tabs/TabBar/0", "songs"}}) {
        // Away to the adventure tab first, so the songs tab is also reached by its button.
        const auto run = runApp("tabs", "--quit-after 4",
                                "[" + tap(2.5, "Canvas/Tabs/TabBar/1") + ", " + tap(3, c.button) + "]");
        ASSERT_EQ(run.exitCode, 0) << run.log;
        ASSERT_TRUE(run.report.IsObject()) << run.log;
        EXPECT_EQ(run.report.Get("scene").Value(), "Menu") << c.button;
        EXPECT_EQ(run.report.Get("screen").Value(), c.screen) << c.button;
    }
}

TEST(ScriptedApp, TheBackKeyInTheMenuQuitsTheAppAndTheReportIsWrittenThen)
{
    const auto run = runApp("quit", "--quit-after 10", R"([{"t": 3, "key": "back"}])");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_TRUE(run.report.IsObject()) << run.log;
    EXPECT_EQ(run.report.Get("scene").Value(), "Menu");
    EXPECT_EQ(run.report.Get("screen").Value(), "songs");
    EXPECT_NEAR(run.report.Get("seconds").AsDouble(), 3, 2 * kFrame);
}

TEST(ScriptedApp, AnOpenAlertIsOnTopAndTheBackKeyClosesOnlyIt)
{
    // The settings tab, two drags that bring its reset row into view, and a tap on the row: the
    // reset asks first.
    const std::string resetAsked = tap(2.5, "Canvas/Tabs/TabBar/3") + R"(,
        {"t": 3.0, "x": 360, "y": 300, "down": true},
        {"t": 3.05, "x": 360, "y": 500}, {"t": 3.1, "x": 360, "y": 750}, {"t": 3.15, "x": 360, "y": 1000},
        {"t": 3.6, "x": 360, "y": 1000, "down": false},
        {"t": 3.8, "x": 360, "y": 300, "down": true},
        {"t": 3.85, "x": 360, "y": 400}, {"t": 3.9, "x": 360, "y": 500},
        {"t": 4.3, "x": 360, "y": 500, "down": false}, )" +
                                   tap(5, kSettingsResetRow);
    struct Case {
        std::string script;
        double quitAfter;
        std::string screen;
    };
    for (const Case& c :
         std::vector<Case>{{"[" + resetAsked + "]", 5.5, "alert"},
                           {"[" + resetAsked + R"(, {"t": 5.5, "key": "back"}])", 6.5, "settings"}}) {
        const auto run = runApp("alert", "--quit-after " + std::to_string(c.quitAfter), c.script);
        ASSERT_EQ(run.exitCode, 0) << run.log;
        ASSERT_TRUE(run.report.IsObject()) << run.log;
        EXPECT_EQ(run.report.Get("scene").Value(), "Menu") << c.screen;
        EXPECT_EQ(run.report.Get("screen").Value(), c.screen) << run.log;
        // The press went to the alert; the menu did not quit.
        EXPECT_NEAR(run.report.Get("seconds").AsDouble(), c.quitAfter, kFrame) << c.screen;
    }
}

TEST(ScriptedApp, TheBackKeyPausesResumesAndDeclinesTheContinueOffer)
{
    struct Case {
        std::string script;
        double quitAfter;
        std::string screen;
        int falls;
    };
    // Nobody hops: the piece falls at the course's first gap, a little over 4 s in, and the
    // continue offer waits; the back key declines it for the result.
    const std::string start = tap(1.5, kTapToStart);
    const std::string back = R"({"t": 5, "key": "back"})";
    for (const Case& c : std::vector<Case>{
             {"[" + start + "]", 1.2, "tap_to_start", 0},
             {"[" + start + "]", 2.2, "game", 0},
             {"[" + start + R"(, {"t": 2, "key": "back"}])", 2.2, "pause", 0},
             {"[" + start + R"(, {"t": 2, "key": "back"}, {"t": 2.5, "key": "back"}])", 2.7, "game", 0},
             {"[" + start + "]", 5.5, "continue", 1},
             {"[" + start + ", " + back + "]", 5.5, "result", 1},
         }) {
        const auto run = runApp("back", "--song 1 --quit-after " + std::to_string(c.quitAfter), c.script);
        ASSERT_EQ(run.exitCode, 0) << run.log;
        ASSERT_TRUE(run.report.IsObject()) << run.log;
        EXPECT_EQ(run.report.Get("scene").Value(), "GamePlay") << c.script;
        EXPECT_EQ(run.report.Get("screen").Value(), c.screen) << c.script;
        EXPECT_EQ(run.report.Get("falls").AsInt(), c.falls) << c.script;
    }
}

TEST(ScriptedApp, AGamePlayedFromTheMenuIsCountedAndTheBackKeyLeavesItsEndForTheMenu)
{
    // Nobody hops, so the piece falls at the course's first gap; the presses then leave the end of
    // the run (whatever panel it shows) for the menu.
    const std::string back = R"({"t": 9, "key": "back"}, {"t": 10, "key": "back"}, {"t": 11, "key": "back"})";
    const auto run =
        runApp("home", "--quit-after 12",
               "[" + tap(2.5, kFirstSongRow) + ", " + tap(4.5, kTapToStart) + ", " + back + "]", true);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_TRUE(run.report.IsObject()) << run.log;
    EXPECT_EQ(run.report.Get("scene").Value(), "Menu") << run.log;
    EXPECT_TRUE(run.report.Get("gameOver").AsBool());
    EXPECT_EQ(run.report.Get("falls").AsInt(), 1);
    EXPECT_EQ(run.report.Get("landings").AsInt(), 0);
    EXPECT_FALSE(run.report.HasKey("error")) << run.log;
}

TEST(ScriptedApp, AnUnknownPathEndsTheRunWithAnErrorNamingIt)
{
    const auto run = runApp("unknown", "--quit-after 5",
                            "[" + tap(2.5, "Canvas/Tabs/TabBar/9") + ", " + tap(3, kFirstSongRow) + "]");
    EXPECT_EQ(run.exitCode, 2) << run.log;
    ASSERT_TRUE(run.report.IsObject()) << run.log;
    EXPECT_NE(run.report.Get("error").Value().find("\"Canvas/Tabs/TabBar/9\""), std::string::npos)
        << run.report.ToString();
    EXPECT_NE(run.log.find("cannot tap \"Canvas/Tabs/TabBar/9\""), std::string::npos) << run.log;
    // The run stopped where the script lost its way, before the later tap.
    EXPECT_EQ(run.report.Get("scene").Value(), "Menu");
    EXPECT_NEAR(run.report.Get("seconds").AsDouble(), 2.5, kFrame);
}

TEST(ScriptedApp, AScriptThatCannotBeReadIsRefused)
{
    const auto run = runApp("noscript", "--quit-after 3 --script /nonexistent/script.json");
    EXPECT_EQ(run.exitCode, 2) << run.log;
    EXPECT_NE(run.log.find("/nonexistent/script.json"), std::string::npos) << run.log;
}
