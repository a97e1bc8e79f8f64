// The beat tracker's metrical check: a tempo two beats in three (or three in two) off the one the
// onsets recur at is brought back; a tempo the onsets bear out, a waltz's or a song's half, stays.
#include "Charting/AudioAnalysis.h"

#include <gtest/gtest.h>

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
