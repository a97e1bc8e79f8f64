// ComplexCue against the QM DSP library's own complex-domain detection function, which the beat
// tracker was measured with: frame by frame the same curve and the same spectrum, on a signal with
// silence, tones, strikes and noise.
#include "Charting/ComplexCue.h"

#include <qm-dsp/dsp/onsets/DetectionFunction.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

TEST(ComplexCue, EqualsTheLibrarysDetectionFunction)
{
    constexpr unsigned Step = 256, Frame = 512;
    constexpr double Rate = 22050;
    std::vector<double> signal(size_t(6 * Rate), 0.0);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> noise(-1, 1);
    for (size_t i = size_t(Rate / 2); i < signal.size(); ++i) {
        const double t = double(i) / Rate;
        const double sinceStrike = std::fmod(t, 0.4);
        signal[i] = 0.3 * std::sin(2 * std::numbers::pi * 220 * t) +
                    0.6 * std::exp(-sinceStrike * 40) * noise(rng) +
                    (t > 4 ? 0.05 * noise(rng) : 0); // a hiss under the last two seconds
    }
    DFConfig config{};
    config.stepSize = Step;
    config.frameLength = Frame;
    config.DFType = DF_COMPLEXSD;
    config.dbRise = 3;
    config.adaptiveWhitening = false;
    config.whiteningRelaxCoeff = -1;
    config.whiteningFloor = -1;
    DetectionFunction library(config);
    Charting::ComplexCue cue(Frame);
    for (size_t start = 0; start + Frame <= signal.size(); start += Step) {
        const double expected = library.processTimeDomain(&signal[start]);
        const double got = cue.Process(&signal[start]);
        ASSERT_NEAR(got, expected, 1e-9 * std::max(1.0, expected)) << "frame at sample " << start;
        const double* magnitude = library.getSpectrumMagnitude();
        for (size_t bin = 0; bin <= Frame / 2; ++bin)
            ASSERT_NEAR(cue.Magnitude()[bin], magnitude[bin], 1e-6 * std::max(1.0, magnitude[bin]))
                << "bin " << bin << " of the frame at sample " << start;
    }
}

} // namespace
