// SamplePicker: chooses how many samples the 3D frame's anti-aliasing takes, by how long the first
// frames take to draw. A GPU that draws a frame in a fraction of its slot keeps the full count; a slow
// or software one steps down until a frame fits in half its slot, so the game keeps its frame rate.
#pragma once

#include <vector>

namespace platform {

class SamplePicker {
public:
    // Starts at `samples` (0 or 1: no anti-aliasing, nothing to pick) with frames of `frameRate` a
    // second in view (0 or less: 60).
    SamplePicker(int samples, int frameRate);

    // Takes the time one frame took to draw, in ms; true when the count changed with it.
    bool Frame(double drawMs);
    int samples() const { return count; }
    // No more frames need measuring.
    bool settled() const { return done; }
    double budgetMs() const { return budget; }
    // The median of the frames the last decision was taken on, in ms.
    double measuredMs() const { return lastMedianMs; }

    // Frames skipped after each start while caches and shaders warm up, and frames measured.
    static constexpr int kWarmupFrames = 8;
    static constexpr int kMeasuredFrames = 12;

private:
    int count;
    double budget;
    bool done;
    int skipped = 0;
    double lastMedianMs = 0;
    std::vector<double> times;
};

} // namespace platform
