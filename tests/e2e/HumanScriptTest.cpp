// Whole demo songs played by the game binary through --script with a human's timing: every landing
// tapped with a seeded Gaussian error of 25 ms and every hold let go with one (tests/support's
// HumanTiming), written from the song's chart. The run finishes without a fall, and the report's
// judgements add up.
#include "AppRun.h"

#include "Library/MidiParser.h"
#include "support/HumanTiming.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

constexpr double kStartTap = 2.0;
// A gap this long (song seconds, at the course's 20 units a second and its 21-unit hold limit) makes
// a hold tile.
constexpr double kHoldSeconds = 1.0;

std::vector<testing_support::CourseLanding> course(const std::string& song)
{
    Library::MidiParser parser(std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/" + song + ".mid", false);
    std::vector<double> at;
    for (size_t i = 0; i < parser.Beats.size(); ++i) {
        bool landing = i == 0;
        for (const auto& note : parser.Beats[i].Notes)
            landing |= note.Number == 45;
        if (landing)
            at.push_back(parser.Beats[i].CurrentTime / 1000.0);
    }
    std::vector<testing_support::CourseLanding> out;
    for (size_t i = 0; i < at.size(); ++i)
        out.push_back({at[i], i >= 1 && i + 1 < at.size() && at[i + 1] - at[i] >= kHoldSeconds});
    return out;
}

} // namespace

TEST(HumanScript, ADemoSongTappedWithHumanTimingFinishesWithoutAFall)
{
    struct Case {
        const char* id;
        const char* song;
        uint32_t seed;
    };
    for (const Case& c : std::vector<Case>{{"3", "paper-kites", 1}, {"6", "ember-steps", 2}}) {
        SCOPED_TRACE(c.song);
        const std::string args = "--song " + std::string(c.id) + " --seed 7 --log /dev/null";
        const std::string start = R"({"t": )" + std::to_string(kStartTap) + R"(, "tap": "Canvas/PlayGame"})";
        // When the song starts on the game clock (the game logs it).
        const auto first = e2e::runApp(std::string("human-start-") + c.id, args + " --quit-after 3",
                                       "[" + start + "]", true);
        std::smatch m;
        ASSERT_TRUE(
            std::regex_search(first.log, m, std::regex(R"(The song starts at ([0-9.]+) s of game time)")))
            << first.log;
        const double songZero = std::stod(m[1].str());

        std::string script = "[" + start;
        for (const auto& press : testing_support::HumanPresses(course(c.song), {25, 25, c.seed}))
            script += R"(, {"t": )" + std::to_string(songZero + press.seconds) +
                      R"(, "x": 360, "y": 190, "down": )" + (press.down ? "true" : "false") + "}";
        script += "]";
        const auto run = e2e::runApp(std::string("human-run-") + c.id, args, script, true);
        ASSERT_TRUE(run.report.IsObject()) << run.log;
        EXPECT_TRUE(run.report.Get("completed").AsBool()) << run.log;
        EXPECT_EQ(run.report.Get("falls").AsInt(), 0);
        EXPECT_EQ(run.report.Get("miss").AsInt(), 0);
        const int perfect = run.report.Get("perfect").AsInt(), good = run.report.Get("good").AsInt();
        EXPECT_EQ(run.report.Get("landings").AsInt(), perfect + good);
        EXPECT_EQ(static_cast<int>(course(c.song).size()) - 1, perfect + good);
        // About three in four within 30 ms at a spread of 25 ms.
        EXPECT_GT(perfect, 2 * good);
        EXPECT_NEAR(run.report.Get("judgementSpreadMs").AsDouble(), 25, 6);
        EXPECT_NEAR(run.report.Get("accuracy").AsDouble(), 100.0 * (perfect + 0.5 * good) / (perfect + good),
                    0.05);
    }
}
