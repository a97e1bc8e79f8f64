// The way back into a run, played by the game itself through --script: a player taps a demo song's
// landings with a human's timing (seeded Gaussian errors), pauses with Escape, resumes from the pause
// panel, hears the song come back a few counts early and taps on with its music. The script is
// written the way such a player listens: the first run tells where the song came back (the game
// logs it), the second plays the whole script.
#include "AppRun.h"

#include "Library/MidiParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <regex>

namespace {

constexpr double kSigmaSeconds = 0.025;
constexpr double kFrame = 1.0 / 60.0;
constexpr double kStartTap = 2.0;
constexpr int kPauseAfter = 6;
constexpr int kLandingsAfterReturn = 8;
// A tile this long (in song seconds, at the course's 20 units a second and its 21-unit hold limit)
// is a hold: the finger stays down over it and its end is the piece's own hop.
constexpr double kHoldSeconds = 1.0;

// The landings of a shipped chart, in song seconds (the start at 0 first).
std::vector<double> landings(const std::string& song)
{
    Library::MidiParser parser(std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/" + song + ".mid", false);
    std::vector<double> out;
    for (size_t i = 0; i < parser.Beats.size(); ++i) {
        bool landing = i == 0;
        for (const auto& note : parser.Beats[i].Notes)
            landing |= note.Number == 45;
        if (landing)
            out.push_back(parser.Beats[i].CurrentTime / 1000.0);
    }
    return out;
}

struct Player {
    std::mt19937 rng;
    std::vector<double> at; // the chart's landings

    // The start tile is no hold, however long.
    bool hold(size_t j) const { return j >= 1 && j + 1 < at.size() && at[j + 1] - at[j] >= kHoldSeconds; }
    double error()
    {
        std::normal_distribution<double> spread(0, kSigmaSeconds);
        return std::clamp(spread(rng), -2.5 * kSigmaSeconds, 2.5 * kSigmaSeconds);
    }
    // Script entries for the landings from `from` up to `to`, the song's `s` heard at game time
    // `songZero + s`.
    std::string taps(double songZero, size_t from, size_t to)
    {
        std::string out;
        for (size_t j = std::max<size_t>(1, from); j < std::min(to, at.size()); ++j) {
            if (hold(j - 1))
                continue;
            const double down = songZero + at[j] + error();
            const double up = hold(j) ? songZero + at[j + 1] + 0.06 + error() : down + 0.1;
            out += R"({"t": )" + std::to_string(down) + R"(, "x": 360, "y": 190, "down": true}, )";
            out += R"({"t": )" + std::to_string(up) + R"(, "x": 360, "y": 190, "down": false}, )";
        }
        return out;
    }
};

double logged(const std::string& log, const std::string& pattern, int group = 1)
{
    std::smatch m;
    if (!std::regex_search(log, m, std::regex(pattern)))
        return -1;
    return std::stod(m[group].str());
}

std::string script(const std::string& entries)
{
    return "[" + entries + R"({"t": 0.5, "key": "Tab"}])";
}

TEST(ComeBackScript, APlayerTappingOnTheBeatOfTheRewoundMusicDoesNotFallAfterAResume)
{
    struct Case {
        const char* id;
        const char* song;
        double share; // where in the gap after the sixth landing the player pauses
        unsigned seed;
    };
    for (const Case& c : std::vector<Case>{{"2", "copper-road", 0.3, 1}, {"4", "neon-tide", 0.9, 2}}) {
        SCOPED_TRACE(c.song);
        Player player{std::mt19937(c.seed), landings(c.song)};
        ASSERT_GT(player.at.size(), size_t(kPauseAfter + kLandingsAfterReturn + 4));
        const std::string args = "--song " + std::string(c.id) + " --seed 7 --log /dev/null";
        const std::string start =
            R"({"t": )" + std::to_string(kStartTap) + R"(, "tap": "Canvas/PlayGame"}, )";

        // When the song starts on the game clock.
        const auto first =
            e2e::runApp(std::string("comeback-start-") + c.id, args + " --quit-after 3", script(start), true);
        const double songZero = logged(first.log, R"(The song starts at ([0-9.]+) s of game time)");
        ASSERT_GT(songZero, kStartTap) << first.log;

        // The run up to the pause and the resume; the game says where the song came back.
        const double pauseAt = songZero + player.at[kPauseAfter] +
                               c.share * (player.at[kPauseAfter + 1] - player.at[kPauseAfter]);
        const std::string upToResume = start + player.taps(songZero, 1, kPauseAfter + 1) + R"({"t": )" +
                                       std::to_string(pauseAt) + R"(, "key": "Escape"}, {"t": )" +
                                       std::to_string(pauseAt + 1) +
                                       R"(, "tap": "Canvas/UIPanel/Pause/Resume"}, )";
        const Player before = player;
        const auto paused =
            e2e::runApp(std::string("comeback-pause-") + c.id,
                        args + " --quit-after " + std::to_string(pauseAt + 1.5), script(upToResume), true);
        ASSERT_EQ(paused.report.Get("falls").AsInt(), 0) << paused.log;
        const std::string back =
            R"(Back into the run at ([0-9.]+) s of game time: the song goes back to ([0-9.]+) s)";
        const double resumedAt = logged(paused.log, back, 1);
        const double rewound = logged(paused.log, back, 2);
        ASSERT_GT(resumedAt, pauseAt) << paused.log;
        ASSERT_LT(rewound, pauseAt - songZero);

        // The whole run: the same up to the resume, then every landing from the rewind on tapped as
        // heard, through the countdown.
        player = before;
        const size_t from =
            std::lower_bound(player.at.begin(), player.at.end(), rewound - 0.05) - player.at.begin();
        const size_t next =
            std::lower_bound(player.at.begin(), player.at.end(), pauseAt - songZero) - player.at.begin();
        const size_t last = next + kLandingsAfterReturn;
        const double heardZero = resumedAt - rewound;
        const std::string whole = upToResume + player.taps(heardZero, from, last + 1);
        const auto run = e2e::runApp(
            std::string("comeback-run-") + c.id,
            args + " --quit-after " + std::to_string(heardZero + player.at[last] + 0.5), script(whole), true);
        ASSERT_TRUE(run.report.IsObject()) << run.log;
        EXPECT_EQ(run.report.Get("falls").AsInt(), 0) << run.log;
        EXPECT_EQ(run.report.Get("screen").Value(), "game") << run.log;
        EXPECT_GE(run.report.Get("landings").AsInt(), kPauseAfter) << run.log;
    }
}

} // namespace
