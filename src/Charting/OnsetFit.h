// OnsetFit: how a chart's landings sit on the attacks of its audio, the check that catches a chart
// which plays but does not follow its music (a wrong tempo, the off-beat of a click track).
#pragma once

#include "Charting/AudioAnalysis.h"

#include <string>
#include <vector>

namespace Charting {

// A landing this close to an attack is on it: what a player still hears as on time.
constexpr double OnAttackSeconds = 0.035;
// Below this share of landings on attacks the chart is reported as not following its music.
constexpr double MinimumOnsetFit = 0.7;

struct OnsetFit {
    int landings = 0;    // measured: all but the start at 0
    double share = 0;    // of them, on an attack
    double medianMs = 0; // median distance from a landing to its nearest attack
};

// Attacks are the clear peaks of the onset curve (half again above its median over a second).
OnsetFit MeasureOnsetFit(const AudioFeatures& features, const std::vector<double>& landingSeconds);

struct AudioFitResult {
    bool ok = false;
    std::string error;
    OnsetFit fit;
};

// Decodes and analyses the song file, then measures the landings against it.
AudioFitResult MeasureAudioFit(const std::string& path, const std::vector<double>& landingSeconds);

} // namespace Charting
