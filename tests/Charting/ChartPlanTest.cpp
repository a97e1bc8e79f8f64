// PlanChart on analysis records made in the test: where the landings, holds and camera changes go
// for a known pulse, and which songs are refused.
#include "Charting/ChartPlan.h"
#include "Charting/SongSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using Charting::AudioFeatures;
using Charting::ChartPlan;

// Seconds per analysis step, about 11.6 ms or 86 steps a second. Times are turned into record
// indexes by dividing by it.
constexpr double Hop = 256.0 / 22050;

// The defaults switch the extras off: no time is both at least -1 and below -1, and 1e9 s lies
// beyond any song here.
struct Pulse {
    double bpm = 120;
    double seconds = 60;
    double pauseFrom = -1, pauseTo = -1;
    double louderFrom = 1e9; // from here on the song is 20 dB louder and busier
};

// Builds the record in two passes: first the even background with its pause or louder part, then a
// peak on each beat. The second pass reads the levels of the first to know where it is silent, so
// their order matters.
AudioFeatures pulse(const Pulse& p)
{
    AudioFeatures f;
    f.hopSeconds = Hop;
    const size_t steps = size_t(p.seconds / Hop);
    f.onset.assign(steps, 1.0f);
    f.level.assign(steps, -30.0f);
    f.pitch.assign(steps, 0.0f);
    for (size_t i = 0; i < steps; ++i) {
        const double t = double(i) * Hop;
        if (t >= p.pauseFrom && t < p.pauseTo)
            f.level[i] = -100, f.onset[i] = 0;
        else if (t >= p.louderFrom)
            f.level[i] = -10, f.onset[i] = 3;
    }
    // Beats go on through a pause, but there they get no onset peak. A planner that trusted the
    // beat list alone would therefore land in silence.
    for (double t = 0; t < p.seconds; t += 60.0 / p.bpm) {
        f.beats.push_back(t);
        const size_t i = size_t(std::lround(t / Hop));
        // The index is checked because rounding can put the last beat one step past the end. A
        // beat stands 50 times above its background in both parts: 50 over 1, and 150 over 3.
        if (i < steps && f.level[i] > -100)
            f.onset[i] = t >= p.louderFrom ? 150 : 50;
    }
    // Copied last, so that it holds the peaks too.
    f.beatCue = f.onset;
    return f;
}

TEST(ChartPlan, LandsOnTheBeatsAfterTheLeadIn)
{
    struct Case {
        double bpm;
        double beatsPerLanding; // fast songs land on every other beat
    };
    // One landing a beat gives gaps of 0.86, 0.6 and 0.47 s for the first three. At 150 and 180
    // BPM a beat lasts only 0.4 and 0.33 s, so two beats make gaps of 0.8 and 0.67 s.
    for (const Case& c : std::vector<Case>{{70, 1}, {100, 1}, {128, 1}, {150, 2}, {180, 2}}) {
        Pulse p;
        p.bpm = c.bpm;
        const AudioFeatures f = pulse(p);
        const ChartPlan plan = Charting::PlanChart(f, p.seconds);
        ASSERT_TRUE(plan.ok) << c.bpm << ": " << plan.error;
        // The tempo stays that of the beat, even where the landings take every other one.
        EXPECT_NEAR(plan.tempo, c.bpm, c.bpm * 0.01) << c.bpm;
        ASSERT_GE(plan.landings.size(), size_t(Charting::MinimumLandings));
        EXPECT_EQ(plan.landings[0], 0);
        EXPECT_GE(plan.landings[1], Charting::LeadInSeconds) << c.bpm;
        for (size_t i = 1; i < plan.landings.size(); ++i) {
            EXPECT_LE(songsynth::DistanceToNearestBeat(f.beats, plan.landings[i]), Hop)
                << c.bpm << " landing " << i;
            // The step from landing 0 to landing 1 is the lead-in and not a beat interval, so
            // spacing is checked from the second gap on.
            if (i > 1)
                EXPECT_NEAR(plan.landings[i] - plan.landings[i - 1], c.beatsPerLanding * 60 / c.bpm, 0.01)
                    << c.bpm << " landing " << i;
        }
        EXPECT_EQ(plan.holds, 0) << c.bpm;
    }
}

// Runs the same held note twice, with and without softened beats beneath it, so the strength of
// the beats is the only difference.
TEST(ChartPlan, AHeldNoteOverSoftBeatsMakesAHoldTile)
{
    Pulse p;
    p.bpm = 100; // 0.6 s a beat
    for (bool softBeats : {true, false}) {
        AudioFeatures f = pulse(p);
        // A note from the beat at 12 s held for 2.4 s (four beats).
        for (size_t i = size_t(12.0 / Hop); i < size_t(14.4 / Hop); ++i) {
            f.pitch[i] = 69;
            // The strike at 12 s keeps its 50, while those at 12.6, 13.2 and 13.8 s drop to 10, a
            // fifth. The beat at 14.4 s lies outside the loop and is struck in full, so it ends
            // the hold.
            if (softBeats && i > size_t(12.1 / Hop))
                f.onset[i] = std::min(f.onset[i], 10.0f);
        }
        const ChartPlan plan = Charting::PlanChart(f, p.seconds);
        ASSERT_TRUE(plan.ok) << plan.error;
        const auto at = std::find_if(plan.landings.begin(), plan.landings.end(),
                                     [](double t) { return std::abs(t - 12) < 0.02; });
        ASSERT_NE(at, plan.landings.end());
        // The next landing is read below, so it has to exist.
        ASSERT_NE(at + 1, plan.landings.end());
        ASSERT_FALSE(plan.melody.empty());
        EXPECT_EQ(plan.melody[0].key, 69);
        EXPECT_NEAR(plan.melody[0].start, 12, 0.02);
        if (softBeats) {
            EXPECT_EQ(plan.holds, 1);
            // Four beats of 0.6 s: the three soft ones in between get no landing.
            EXPECT_NEAR(*(at + 1) - *at, 2.4, 0.05);
        } else {
            // Beats struck as hard as anywhere keep their landings under the note.
            EXPECT_EQ(plan.holds, 0);
            EXPECT_NEAR(*(at + 1) - *at, 0.6, 0.05);
        }
    }
}

TEST(ChartPlan, NoLandingInAPause)
{
    Pulse p;
    p.pauseFrom = 20;
    p.pauseTo = 26;
    const ChartPlan plan = Charting::PlanChart(pulse(p), p.seconds);
    ASSERT_TRUE(plan.ok) << plan.error;
    for (double t : plan.landings)
        EXPECT_FALSE(t >= p.pauseFrom && t < p.pauseTo) << t;
    EXPECT_GE(plan.holds, 1); // the tile before the pause carries the player across it
}

TEST(ChartPlan, TheCameraTurnsWhereTheSongGetsLouder)
{
    Pulse p;
    p.seconds = 90;
    // Works out at 34.4 s; with beats every 0.5 s, the first loud one is at 34.5 s.
    p.louderFrom = 2.4 + 16 * 2.0; // bar 16 after the first landing, at 2 s a bar
    const ChartPlan plan = Charting::PlanChart(pulse(p), p.seconds);
    ASSERT_TRUE(plan.ok) << plan.error;
    ASSERT_FALSE(plan.cameraMarkers.empty());
    EXPECT_TRUE(std::any_of(plan.cameraMarkers.begin(), plan.cameraMarkers.end(),
                            [&](double t) { return std::abs(t - p.louderFrom) <= 2.0; }));
    // Turns are at least eight bars apart, 16 s here, with 10 ms for rounding.
    for (size_t i = 1; i < plan.cameraMarkers.size(); ++i)
        EXPECT_GE(plan.cameraMarkers[i] - plan.cameraMarkers[i - 1], 8 * 2.0 - 0.01);
}

// The beat times are drawn apart from the onsets, so neither the gaps nor the peaks support a
// tempo. The fixed seed repeats the same record on each run.
TEST(ChartPlan, RefusesSongsWithoutASteadyBeat)
{
    AudioFeatures f;
    f.hopSeconds = Hop;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> onset(0, 50);
    const size_t steps = size_t(60 / Hop);
    for (size_t i = 0; i < steps; ++i) {
        f.onset.push_back(onset(random));
        f.beatCue.push_back(f.onset.back());
        f.level.push_back(-25);
        f.pitch.push_back(0);
    }
    // Beats that wander from 0.3 s to 1.2 s apart, as a tracker finds them in speech.
    std::uniform_real_distribution<double> gap(0.3, 1.2);
    for (double t = 0.5; t < 60; t += gap(random))
        f.beats.push_back(t);
    const ChartPlan plan = Charting::PlanChart(f, 60);
    EXPECT_FALSE(plan.ok);
    EXPECT_LT(plan.confidence, Charting::MinimumConfidence);
    EXPECT_EQ(plan.errorKind, Charting::AudioChartError::NoSteadyBeat);
    EXPECT_NE(plan.error.find("no steady beat was found (confidence 0."), std::string::npos) << plan.error;
}

// The pulse is as steady as in the other tests, 12 beats in 6 s, so only the length can be the
// reason.
TEST(ChartPlan, RefusesASongTooShortForACourse)
{
    Pulse p;
    p.seconds = 6;
    const ChartPlan plan = Charting::PlanChart(pulse(p), p.seconds);
    EXPECT_FALSE(plan.ok);
    EXPECT_EQ(plan.error, "the song is too short for a course: 6.0 s long, a course needs 10 s");
}

} // namespace
