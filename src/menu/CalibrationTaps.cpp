// CalibrationTaps: the error of a tap against the click grid and the median and interquartile range
// of the last taps. The interquartile range, unlike the standard deviation, lets a stray tap or two
// pass, which every player makes, while a hand that does not follow the clicks is still refused.
#include "menu/CalibrationTaps.h"

#include "app/audio/AudioOffset.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The p-quantile of sorted values, interpolating between the two nearest.
double quantile(const std::vector<double>& sorted, double p)
{
    const double h = (static_cast<double>(sorted.size()) - 1) * p;
    const size_t below = static_cast<size_t>(std::floor(h));
    const size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (h - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

} // namespace

double CalibrationTaps::ErrorMs(double clipSeconds, const std::vector<double>& clickSeconds,
                                double loopSeconds)
{
    double phase = std::fmod(clipSeconds, loopSeconds);
    if (phase < 0)
        phase += loopSeconds;
    // The nearest click may be in the loop before or after, across the clip's end.
    double nearest = std::numeric_limits<double>::infinity();
    for (double click : clickSeconds)
        for (double loop : {-loopSeconds, 0.0, loopSeconds})
            if (std::abs(phase - (click + loop)) < std::abs(nearest))
                nearest = phase - (click + loop);
    return nearest * 1000;
}

void CalibrationTaps::addTap(double errorMs)
{
    errors.push_back(errorMs);
    while (errors.size() > static_cast<size_t>(kTapsNeeded))
        errors.pop_front();
}

CalibrationTaps::Result CalibrationTaps::result() const
{
    Result r;
    r.tapsLeft = kTapsNeeded - count();
    if (r.tapsLeft > 0)
        return r;
    std::vector<double> sorted(errors.begin(), errors.end());
    std::sort(sorted.begin(), sorted.end());
    r.spreadMs = quantile(sorted, 0.75) - quantile(sorted, 0.25);
    if (r.spreadMs > kMaxSpreadMs) {
        r.status = Result::Status::TooUneven;
        return r;
    }
    r.status = Result::Status::Measured;
    r.offsetMs = AudioOffset::Clamp(static_cast<int>(std::lround(quantile(sorted, 0.5))));
    return r;
}
