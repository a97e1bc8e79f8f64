// Whole-app runs of the built game: every demo song played headless by the built-in player, the
// same at other frame rates and with uneven frame times, and a run whose input is withheld after
// the start.
#include "AppRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using RunResult = e2e::AppRun;

RunResult play(const std::string& id, const std::string& extra)
{
    return e2e::runApp("song" + id, "--song " + id + " " + extra);
}

} // namespace

class DemoSong : public ::testing::TestWithParam<std::string> {};

TEST_P(DemoSong, AutoplayCompletesWithThreeStars)
{
    const RunResult run = play(GetParam(), "--autoplay");
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_TRUE(run.report.IsObject());
    EXPECT_TRUE(run.report.Get("completed").AsBool());
    EXPECT_FALSE(run.report.Get("gameOver").AsBool());
    EXPECT_EQ(run.report.Get("stars").AsInt(), 3);
    EXPECT_EQ(run.report.Get("falls").AsInt(), 0);
    EXPECT_GT(run.report.Get("landings").AsInt(), 50);
    EXPECT_EQ(run.report.Get("onBeat").AsInt(), run.report.Get("landings").AsInt());
    EXPECT_GT(run.report.Get("holdTicks").AsInt(), 0);
    EXPECT_GT(run.report.Get("score").AsInt(), run.report.Get("landings").AsInt());
    // The rig keeps within a frame of the song.
    EXPECT_LE(run.report.Get("worstDriftMs").AsDouble(), 1000.0 / 60.0);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, DemoSong, ::testing::Values("1", "2", "3", "4", "5", "6"));

// Slow, fast and uneven frames: the run must not depend on the frame length. Song 2 has the most
// hold tiles, song 6 the most landings.
struct FrameCase {
    std::string song;
    int frameRate;
    double jitter;
};

class FrameRate : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameRate, AutoplayCompletesWithThreeStarsInStepWithTheSong)
{
    const FrameCase c = GetParam();
    const RunResult run = play(c.song, "--autoplay --frame-rate " + std::to_string(c.frameRate) +
                                           " --frame-jitter " + std::to_string(c.jitter));
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_TRUE(run.report.IsObject());
    EXPECT_TRUE(run.report.Get("completed").AsBool());
    EXPECT_EQ(run.report.Get("stars").AsInt(), 3);
    EXPECT_EQ(run.report.Get("falls").AsInt(), 0);
    EXPECT_GT(run.report.Get("landings").AsInt(), 50);
    EXPECT_EQ(run.report.Get("onBeat").AsInt(), run.report.Get("landings").AsInt());
    EXPECT_GT(run.report.Get("holdTicks").AsInt(), 0);
    // Within the longest frame of the run.
    EXPECT_LE(run.report.Get("worstDriftMs").AsDouble(), 1000.0 * (1 + c.jitter) / c.frameRate);
}

INSTANTIATE_TEST_SUITE_P(Demo, FrameRate,
                         ::testing::Values(FrameCase{"2", 30, 0}, FrameCase{"6", 30, 0},
                                           FrameCase{"2", 45, 0}, FrameCase{"6", 45, 0},
                                           FrameCase{"2", 30, 0.5}, FrameCase{"6", 60, 0.5}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             return "Song" + info.param.song + "At" + std::to_string(info.param.frameRate) +
                                    (info.param.jitter > 0 ? "Uneven" : "");
                         });

TEST(CommandLineRun, EveryFrameRatePlaysTheSameRun)
{
    // The game moves in fixed steps whatever the frame length: the same song and seed give the same
    // landings, hold ticks, score, stars and length of run at 30, 60 and 144 frames a second.
    std::string first;
    for (const char* rate : {"30", "60", "144"}) {
        const RunResult run = play("2", std::string("--autoplay --seed 5 --frame-rate ") + rate);
        ASSERT_EQ(run.exitCode, 0) << rate;
        ASSERT_TRUE(run.report.IsObject()) << rate;
        platform::JSONNode played = run.report.Clone();
        played.Remove("frames"); // frames shown, which the frame rate decides
        EXPECT_EQ(run.report.Get("onBeat").AsInt(), run.report.Get("landings").AsInt()) << rate;
        // Every judged landing has its error in the report; the built-in player taps on the beat.
        EXPECT_EQ(run.report.Get("judgementMs").Count(), run.report.Get("landings").AsInt()) << rate;
        EXPECT_LE(std::abs(run.report.Get("judgementMeanMs").AsDouble()), 1.0) << rate;
        if (first.empty())
            first = played.ToString();
        EXPECT_EQ(played.ToString(), first) << rate;
    }
}

TEST(CommandLineRun, WithheldInputFallsAtTheFirstGapAndEndsTheRun)
{
    const RunResult run = play("1", "--withhold-input");
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_TRUE(run.report.IsObject());
    EXPECT_FALSE(run.report.Get("completed").AsBool());
    EXPECT_TRUE(run.report.Get("gameOver").AsBool());
    EXPECT_EQ(run.report.Get("landings").AsInt(), 0);
    // The first landing is missed: no tap came in its window.
    EXPECT_EQ(run.report.Get("miss").AsInt(), 1);
    EXPECT_EQ(run.report.Get("falls").AsInt(), 1);
    EXPECT_LT(run.report.Get("seconds").AsDouble(), 10);
    // It ended on the result screen of the game scene.
    EXPECT_EQ(run.report.Get("scene").Value(), "GamePlay");
    EXPECT_EQ(run.report.Get("screen").Value(), "result");
}

TEST(CommandLineRun, AnUnknownSongIsRefused)
{
    const RunResult run = play("9999", "--autoplay");
    EXPECT_NE(run.exitCode, 0);
}

TEST(CommandLineRun, AFrameJitterOutsideZeroToNineTenthsIsRefused)
{
    for (const char* jitter : {"-0.1", "0.95", "lots"})
        EXPECT_EQ(play("1", std::string("--autoplay --frame-jitter ") + jitter).exitCode, 2) << jitter;
}

TEST(CommandLineRun, TheSameSongAndSeedGiveTheSameRun)
{
    // Uneven frames too: the seed, not the clock, decides the course.
    const std::string args = "--autoplay --seed 77 --frame-jitter 0.3";
    const RunResult first = e2e::runApp("seed-a", "--song 5 " + args);
    const RunResult second = e2e::runApp("seed-b", "--song 5 " + args);
    ASSERT_EQ(first.exitCode, 0) << first.log;
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_EQ(first.report.Get("seed").AsInt(), 77);
    EXPECT_EQ(first.report.ToString(), second.report.ToString());
    // Without a seed every run draws its own and says which.
    const RunResult drawn = play("5", "--autoplay");
    ASSERT_EQ(drawn.exitCode, 0) << drawn.log;
    EXPECT_TRUE(drawn.report.HasKey("seed")) << drawn.log;
}

TEST(CommandLineRun, AnAudioOffsetOutsideItsRangeIsRefused)
{
    for (const char* offset : {"301", "-301", "40.5", "late"})
        EXPECT_EQ(play("1", std::string("--autoplay --audio-offset ") + offset).exitCode, 2) << offset;
    // Within it, the built-in player hears the same late sound and still taps on the beat.
    const RunResult run = play("1", "--autoplay --audio-offset 120");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.report.Get("completed").AsBool());
    EXPECT_EQ(run.report.Get("onBeat").AsInt(), run.report.Get("landings").AsInt());
}

TEST(CommandLineRun, ASeedThatIsNoWholeNumberIsRefused)
{
    for (const char* seed : {"-1", "4294967296", "seven", ""})
        EXPECT_EQ(play("1", std::string("--autoplay --seed ") + seed).exitCode, 2) << seed;
}
