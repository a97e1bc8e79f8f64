// ChartPlan: from the analysis of a song to what its chart holds: the landings a player hops to,
// the camera changes and the melody notes. Pure arithmetic over AudioFeatures, so tests feed it
// features they make themselves.
#pragma once

#include "Charting/AudioAnalysis.h"
#include "Charting/AudioChart.h"

#include <string>
#include <vector>

namespace Charting {

struct MelodyNote {
    double start = 0, end = 0; // seconds
    int key = 60;
    int velocity = 90;
};

struct ChartPlan {
    bool ok = false;
    std::string error;
    AudioChartError errorKind = AudioChartError::None;
    double tempo = 0;             // beats per minute
    double confidence = 0;        // 0..1
    std::vector<double> beats;    // the beat grid the landings are chosen from, seconds
    std::vector<double> landings; // seconds; the first is always 0, the start of the song
    std::vector<double> cameraMarkers;
    std::vector<MelodyNote> melody;
    int holds = 0;
};

// The rules every chart keeps, shared with the tests and the measuring tools.
constexpr double LeadInSeconds = 2.4;     // the first hop after the start lands this late or later
constexpr double MinimumGapSeconds = 0.3; // no two landings closer than this
constexpr double HoldGapSeconds = 1.0;    // a gap this long makes a hold tile at the game's speed
// Click tracks and recorded songs with a drum kit score 1; speech, rubato piano, pads and noise 0.
constexpr double MinimumConfidence = 0.3;
constexpr int MinimumLandings = 12; // the course's tile pool of 10 plus the two it looks ahead
constexpr double MinimumSongSeconds = 10;

ChartPlan PlanChart(const AudioFeatures& features, double seconds);

} // namespace Charting
