// SamplePicker: the median of a dozen frames after a short warm-up decides; each step halves the
// count (8, 4, 2) and below 2 anti-aliasing is off.
#include "platform/render/SamplePicker.h"

#include <algorithm>

namespace platform {

SamplePicker::SamplePicker(int samples, int frameRate)
    : count(samples > 1 ? samples : 0), budget(500.0 / (frameRate > 0 ? frameRate : 60)), done(count == 0)
{
}

bool SamplePicker::Frame(double drawMs)
{
    if (done)
        return false;
    if (skipped < kWarmupFrames) {
        ++skipped;
        return false;
    }
    times.push_back(drawMs);
    if (static_cast<int>(times.size()) < kMeasuredFrames)
        return false;
    std::nth_element(times.begin(), times.begin() + kMeasuredFrames / 2, times.end());
    lastMedianMs = times[kMeasuredFrames / 2];
    times.clear();
    skipped = 0;
    if (lastMedianMs <= budget) {
        done = true;
        return false;
    }
    count = count > 2 ? count / 2 : 0;
    done = count == 0;
    return true;
}

} // namespace platform
