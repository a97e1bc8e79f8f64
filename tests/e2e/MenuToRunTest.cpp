// The game end to end from the menu, as a player goes: a song picked on the songs tab is played with
// the built-in player and its stars are kept; an adventure level started from the map is played and
// the map moves on to the next level.
#include "AppRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using e2e::runApp;
using platform::JSONNode;

namespace {

// The third song of the shipped catalogue sits below its level heading: row 4 of the songs tab.
const std::string kThirdSongRow = "Canvas/Tabs/TabContent/songs/SongsTableView/Viewport/Content/Row 4";
const std::string kResultHome = "Canvas/UIPanel/Result/Buttons/Home";

std::string tap(double t, const std::string& path)
{
    return R"({"t": )" + std::to_string(t) + R"(, "tap": ")" + path + R"("})";
}

std::string tapAt(double t, float x, float y)
{
    const std::string at = R"(, "finger": 0, "x": )" + std::to_string(x) + R"(, "y": )" + std::to_string(y);
    return R"({"t": )" + std::to_string(t) + at + R"(, "down": true}, {"t": )" + std::to_string(t + 0.05) +
           at + R"(, "down": false})";
}

JSONNode progressOf(const JSONNode& save, const char* role, const std::string& id)
{
    for (const JSONNode& record : save.Get(role).Get("content").Children())
        if (record.Get("IdMusic").Value() == id)
            return record;
    return {};
}

} // namespace

TEST(MenuToRun, ASongPickedOnTheListIsPlayedAndKeepsItsStars)
{
    // The first tap glides the song into focus, the second plays it; after the run, home.
    const std::string script =
        "[" + tap(3, kThirdSongRow) + ", " + tap(4, kThirdSongRow) + ", " + tap(108, kResultHome) + "]";
    JSONNode save;
    const auto run = runApp("list-to-run", "--autoplay --quit-after 112", script, true,
                            [&](const std::filesystem::path& data) { save = e2e::showSave(data); });
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_TRUE(run.report.IsObject()) << run.log;
    EXPECT_TRUE(run.report.Get("completed").AsBool()) << run.log;
    EXPECT_EQ(run.report.Get("stars").AsInt(), 3);
    EXPECT_EQ(run.report.Get("scene").Value(), "Menu");
    EXPECT_EQ(run.report.Get("screen").Value(), "songs");
    const JSONNode third = progressOf(save, "song progress", "3");
    EXPECT_EQ(third.Get("star").AsInt(), 3) << save.ToString();
    EXPECT_EQ(third.Get("score").AsInt(), run.report.Get("score").AsInt());
    EXPECT_EQ(save.Get("app data").Get("content").Get("IdMusicPlayLast").Value(), "3");
}

TEST(MenuToRun, AnAdventureLevelPlayedFromTheMapMovesTheMapOn)
{
    // Level 1 sits at the foot of the map, just above the tab bar; a finished level returns to the map
    // by itself.
    const std::string script = "[" + tap(2.5, "Canvas/Tabs/TabBar/1") + ", " + tapAt(3.5, 360, 240) + "]";
    JSONNode save;
    const auto run = runApp("map-to-run", "--autoplay --quit-after 140", script, true,
                            [&](const std::filesystem::path& data) { save = e2e::showSave(data); });
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_TRUE(run.report.IsObject()) << run.log;
    EXPECT_TRUE(run.report.Get("completed").AsBool()) << run.log;
    EXPECT_EQ(run.report.Get("scene").Value(), "Menu") << run.log;
    EXPECT_EQ(run.report.Get("screen").Value(), "adventure");
    EXPECT_EQ(progressOf(save, "adventure progress", "101").Get("star").AsInt(),
              run.report.Get("stars").AsInt());
    EXPECT_EQ(save.Get("app data").Get("content").Get("LevelUnlockAdventure").AsInt(), 2) << save.ToString();
}
