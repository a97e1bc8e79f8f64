// Whole-app runs driven by touch scripts: start-up from an empty data folder into the menu, a song
// row tapped by its path in the scene, the back key on the pause panel, and a script that names a
// path the scene does not have.
#include "AppRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using e2e::runApp;

namespace {

constexpr double kFrame = 1.0 / 60.0;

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
    const auto run = runApp("row", "--quit-after 5", R"([
        {"t": 2.5, "tap": "Canvas/Viewport/Content/Row0"},
        {"t": 4.5, "tap": "Canvas/PlayGame"}
    ])",
                            true);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_TRUE(run.report.IsObject()) << run.log;
    EXPECT_EQ(run.report.Get("scene").Value(), "GamePlay") << run.log;
    EXPECT_EQ(run.report.Get("screen").Value(), "game") << run.log;
    EXPECT_FALSE(run.report.HasKey("error")) << run.log;
}

TEST(ScriptedApp, TheBackKeyPausesTheRunAndResumesItFromThePausePanel)
{
    struct Case {
        std::string script;
        double quitAfter;
        std::string screen;
    };
    const std::string start = R"({"t": 1.5, "tap": "Canvas/PlayGame"})";
    for (const Case& c : std::vector<Case>{
             {"[" + start + "]", 1.2, "tap_to_start"},
             {"[" + start + "]", 2.2, "game"},
             {"[" + start + R"(, {"t": 2, "key": "back"}])", 2.2, "pause"},
             {"[" + start + R"(, {"t": 2, "key": "back"}, {"t": 2.5, "key": "back"}])", 2.7, "game"},
         }) {
        const auto run = runApp("back", "--song 1 --quit-after " + std::to_string(c.quitAfter), c.script);
        ASSERT_EQ(run.exitCode, 0) << run.log;
        ASSERT_TRUE(run.report.IsObject()) << run.log;
        EXPECT_EQ(run.report.Get("scene").Value(), "GamePlay") << c.script;
        EXPECT_EQ(run.report.Get("screen").Value(), c.screen) << c.script;
        EXPECT_EQ(run.report.Get("falls").AsInt(), 0) << c.script;
    }
}

TEST(ScriptedApp, AnUnknownPathEndsTheRunWithAnErrorNamingIt)
{
    const auto run = runApp("unknown", "--quit-after 5", R"([
        {"t": 2.5, "tap": "Canvas/Tabs/TabBar/1"},
        {"t": 3, "tap": "Canvas/Viewport/Content/Row0"}
    ])");
    EXPECT_EQ(run.exitCode, 2) << run.log;
    ASSERT_TRUE(run.report.IsObject()) << run.log;
    EXPECT_NE(run.report.Get("error").Value().find("\"Canvas/Tabs/TabBar/1\""), std::string::npos)
        << run.report.ToString();
    EXPECT_NE(run.log.find("cannot tap \"Canvas/Tabs/TabBar/1\""), std::string::npos) << run.log;
    // The run stopped where the script lost its way, before the later tap.
    EXPECT_EQ(run.report.Get("scene").Value(), "Menu");
    EXPECT_NEAR(run.report.Get("seconds").AsDouble(), 2.5, kFrame);
}
