// ChartMidi: writes a ChartPlan as the chart MIDI the game reads: format 1, one tempo at tick 0,
// the melody track, and last the markers track (key 45 landings, key 39 camera changes), so that
// where a melody note and a marker meet, the merged beat keeps the marker's time.
#pragma once

#include "Charting/ChartPlan.h"

#include <vector>

namespace Charting {

constexpr int LandingKey = 45;
constexpr int CameraKey = 39;

std::vector<unsigned char> WriteChartMidi(const ChartPlan& plan);

} // namespace Charting
