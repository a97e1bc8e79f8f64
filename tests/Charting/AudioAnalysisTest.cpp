// The beat tracker's metrical check: a tempo two beats in three (or three in two) off the one the
// onsets recur at is brought back; a tempo the onsets bear out, a waltz's or a song's half, stays.
#include "Charting/AudioAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double Hop = 256.0 / 22050;

// An onset curve of a drum groove: one strike per eighth, its strength from the bar's pattern (one
// value per eighth), over a faint noise floor.
std::vector<double> groove(double bpm, const std::vector<double>& pattern, double seconds)
{
    std::vector<double> curve(size_t(seconds / Hop) + 3, 0.0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> floor(0.0, 0.05);
    for (double& v : curve)
        v = 0.01 + floor(rng);
    const double eighth = 30 / bpm;
    for (size_t k = 0; (double(k) + 1) * eighth < seconds; ++k) {
        const size_t i = size_t(std::lround((double(k) + 1) * eighth / Hop));
        curve[i] += pattern[k % pattern.size()];
        curve[i + 1] += pattern[k % pattern.size()] / 2;
    }
    return curve;
}

// A tracker's cue, onsets and kick over a faint noise floor, with nothing on them yet.
Charting::AudioFeatures quietFeatures(double seconds, unsigned seed)
{
    Charting::AudioFeatures f;
    f.hopSeconds = Hop;
    const size_t n = size_t(seconds / Hop) + 3;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> floor(0.01f, 0.05f);
    for (size_t i = 0; i < n; ++i) {
        f.beatCue.push_back(floor(rng));
        f.onset.push_back(floor(rng));
        f.kick.push_back(floor(rng) / 10);
    }
    return f;
}

// The beats of a steady tempo, a second in from either end.
std::vector<double> steadyBeats(double period, double seconds)
{
    std::vector<double> beats;
    for (double t = 1; t < seconds - 1; t += period)
        beats.push_back(t);
    return beats;
}

double distanceToNearest(double t, const std::vector<double>& beats)
{
    double nearest = 1e9;
    for (double b : beats)
        nearest = std::min(nearest, std::abs(t - b));
    return nearest;
}

TEST(AudioAnalysis, MetricalTempoUndoesATwoInThreeLock)
{
    const std::vector<double> rock = {1, 0.3, 0.8, 0.3, 1, 0.3, 0.8, 0.3}; // kick, hat, snare, hat
    const std::vector<double> waltz = {1, 0.2, 0.5, 0.2, 0.5, 0.2};        // three beats a bar
    struct Case {
        const char* name;
        double bpm;
        std::vector<double> pattern;
        double seconds;
        double proposed, expected;
    };
    for (const Case& c : std::vector<Case>{
             {"rock at 176 tracked at two thirds", 176, rock, 90, 176.0 * 2 / 3, 176},
             {"rock at 117 tracked at three halves", 117, rock, 90, 117 * 1.5, 117},
             {"rock at its own tempo", 176, rock, 90, 176, 176},
             {"rock at its half", 176, rock, 90, 88, 88},
             {"a waltz at its own tempo", 132, waltz, 90, 132, 132},
             {"a song too short to tell", 176, rock, 4, 176.0 * 2 / 3, 176.0 * 2 / 3},
         }) {
        const std::vector<double> curve = groove(c.bpm, c.pattern, c.seconds);
        EXPECT_NEAR(Charting::MetricalTempo(curve, Hop, c.proposed), c.expected, 0.01 * c.expected) << c.name;
    }
}

} // namespace

// A song that strikes its bar hard and its beats softly repeats at the bar, and that is a steady
// beat all the same; noise repeats at nothing.
TEST(AudioAnalysis, APulseRepeatsAtTheBeatOrAtTheBar)
{
    std::vector<float> accented, noise;
    for (double v : groove(165, {1, 0, 0.03, 0, 0.03, 0}, 60))
        accented.push_back(float(v));
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> hiss(0, 1);
    for (size_t i = 0; i < accented.size(); ++i)
        noise.push_back(hiss(rng));
    EXPECT_GE(Charting::FindPulse(accented, Hop).periodicity, 0.18);
    EXPECT_LT(Charting::FindPulse(noise, Hop).periodicity, 0.09);
}

// For a stretch the tracker's cue runs 0.15 of a beat late while the attacks stay on the beat
// (a wavering tempo pulls its dynamic programme along): the beats come back onto the attacks.
TEST(AudioAnalysis, BeatsThatStrayFromTheAttacksForAStretchComeBack)
{
    const double bpm = 120, period = 60 / bpm, seconds = 60;
    Charting::AudioFeatures f = quietFeatures(seconds, 3);
    const std::vector<double> beats = steadyBeats(period, seconds);
    for (double t : beats) {
        const bool strays = t >= 20 && t < 35;
        const size_t cue = size_t(std::lround((t + (strays ? 0.15 * period : 0)) / Hop));
        f.beatCue[cue] += 1;
        f.beatCue[cue + 1] += 0.5f;
        const size_t attack = size_t(std::lround(t / Hop));
        f.onset[attack] += 1;
        f.kick[attack] += 0.3f;
        // an eighth-note hi-hat between the beats, on the onsets and in the cue
        const size_t hat = size_t(std::lround((t + period / 2) / Hop));
        f.onset[hat] += 0.3f;
        f.beatCue[hat] += 0.3f;
    }
    const std::vector<double> tracked = Charting::TrackBeats(f);
    ASSERT_GE(tracked.size(), beats.size() / 2);
    size_t inTheStretch = 0;
    for (double t : tracked) {
        if (t < 3 || t > seconds - 3)
            continue;
        EXPECT_LE(distanceToNearest(t, beats), 0.035) << "a beat at " << t;
        inTheStretch += t >= 20 && t < 35;
    }
    EXPECT_GE(inTheStretch, size_t(25));
}

// The kick tells the beat from the "and" only where the beat is also an attack: a tracker that
// followed the off-beat hi-hats moves onto the kick and snare, while a bass line on the "and" under
// drums that strike the beat leaves the beats on the drums.
TEST(AudioAnalysis, TheKickMovesTheBeatsOnlyOntoAttacks)
{
    const double bpm = 120, period = 60 / bpm, seconds = 60;
    struct Case {
        const char* name;
        bool cueOnTheAnd;    // the tracker's own cue follows the "and"
        float onsetOnTheAnd; // attacks there (hi-hats), against 1 on the beat
        float kickOnTheBeat, kickOnTheAnd;
    };
    for (const Case& c : std::vector<Case>{
             {"a tracker that followed the off-beat hi-hats", true, 0.6f, 1.0f, 0.1f},
             {"a bass line on the \"and\" under drums on the beat", false, 0.0f, 0.2f, 1.0f},
         }) {
        Charting::AudioFeatures f = quietFeatures(seconds, 5);
        const std::vector<double> beats = steadyBeats(period, seconds);
        for (double t : beats) {
            const size_t beat = size_t(std::lround(t / Hop)),
                         on = size_t(std::lround((t + period / 2) / Hop));
            f.beatCue[c.cueOnTheAnd ? on : beat] += 1;
            f.onset[beat] += 1;
            f.onset[on] += c.onsetOnTheAnd;
            f.kick[beat] += c.kickOnTheBeat;
            f.kick[on] += c.kickOnTheAnd;
        }
        const std::vector<double> tracked = Charting::TrackBeats(f);
        ASSERT_GE(tracked.size(), beats.size() / 2) << c.name;
        size_t onBeat = 0, measured = 0;
        for (double t : tracked) {
            if (t < 3 || t > seconds - 3)
                continue;
            ++measured;
            onBeat += distanceToNearest(t, beats) <= 0.035;
        }
        EXPECT_GE(double(onBeat), 0.95 * double(measured)) << c.name;
    }
}
