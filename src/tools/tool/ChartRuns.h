// ChartRuns: plays a chart with the game's built-in player under many seeds, each run a headless
// `tambrel` process started beside this tool (argv only, no shell), some at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tool {

struct ChartRunsRequest {
    std::vector<uint8_t> midi; // the chart, plain
    std::string audioPath;     // the song's MP3
    std::string name;          // the song's name in the runs' logs
    int runs = 0;
    int jobs = 1;
    uint32_t firstSeed = 1;
};

struct ChartRunFailure {
    uint32_t seed = 0;
    int landings = 0;
    int falls = 0;
    std::string why;
};

struct ChartRunsResult {
    int completed = 0;
    std::vector<ChartRunFailure> failures; // in seed order
};

// Throws std::runtime_error when the game cannot be started at all.
ChartRunsResult PlayChartRuns(const ChartRunsRequest& request);

} // namespace tool
