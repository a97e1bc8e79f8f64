// OnsetFit: the attacks of the spectral-flux onset curve, each timed between steps, and the
// distance from every landing to the nearest one.
#include "Charting/OnsetFit.h"

#include "Charting/AudioDecoder.h"

#include <algorithm>
#include <cmath>

namespace Charting {
namespace {

constexpr double ClearPeak = 1.5;  // times the curve's median over a second around it
constexpr size_t MedianStride = 8; // steps between two medians: the median changes slowly

// MeasureOnsetFit bisects the result, so the times must stay ascending; the forward scan appends
// them in curve order.
std::vector<double> attackTimes(const AudioFeatures& f)
{
    const std::vector<float>& curve = f.onset;
    // Half a second in steps: a hop of 0.01 s gives 50, so a full window holds 101 values. The
    // caller has already turned away a hop of zero or less.
    const size_t n = curve.size(), half = size_t(0.5 / f.hopSeconds);
    // Rounded up so that a last partial stride gets its own median: 20 steps give medians at 0, 8
    // and 16, and step 19 reads entry 2.
    std::vector<float> local((n + MedianStride - 1) / MedianStride, 0);
    std::vector<float> window;
    for (size_t k = 0; k < local.size(); ++k) {
        const size_t i = k * MedianStride;
        // A copy, because nth_element reorders it; cut short at either end of the curve but never
        // empty, as i stays below n.
        window.assign(curve.begin() + long(i >= half ? i - half : 0),
                      curve.begin() + long(std::min(n, i + half + 1)));
        std::nth_element(window.begin(), window.begin() + long(window.size() / 2), window.end());
        local[k] = window[window.size() / 2];
    }
    std::vector<double> attacks;
    for (size_t i = 1; i + 1 < n; ++i) {
        const float a = curve[i - 1], b = curve[i], c = curve[i + 1];
        // The uneven comparisons report a flat top once, at its last step: in 2, 5, 5, 1 only the
        // second 5 passes.
        if (b <= 0 || b < a || b <= c || b <= ClearPeak * local[i / MedianStride])
            continue;
        attacks.push_back((double(i) + PeakShift(a, b, c)) * f.hopSeconds - FluxLagSeconds);
    }
    return attacks;
}

} // namespace

OnsetFit MeasureOnsetFit(const AudioFeatures& features, const std::vector<double>& landingSeconds)
{
    OnsetFit fit;
    if (features.hopSeconds <= 0)
        return fit;
    const std::vector<double> attacks = attackTimes(features);
    std::vector<double> distances;
    for (double t : landingSeconds) {
        if (t <= 0)
            continue; // the start of the course is no landing the song decides
        // Stays this large when there are no attacks, so the landing counts as off.
        double nearest = 1e9;
        // The nearest attack is either the first at or after t or the one just before it: for
        // attacks at 1.0 and 2.0, a landing at 1.98 gets 0.02.
        auto it = std::lower_bound(attacks.begin(), attacks.end(), t);
        if (it != attacks.end())
            nearest = *it - t;
        if (it != attacks.begin())
            nearest = std::min(nearest, t - *(it - 1));
        distances.push_back(nearest);
    }
    fit.landings = int(distances.size());
    if (distances.empty())
        return fit;
    fit.share = double(std::count_if(distances.begin(), distances.end(),
                                     [](double d) { return d <= OnAttackSeconds; })) /
                double(distances.size());
    std::nth_element(distances.begin(), distances.begin() + long(distances.size() / 2), distances.end());
    // Capped at 10 s, so a song without attacks reads 10000 ms.
    fit.medianMs = std::min(distances[distances.size() / 2], 10.0) * 1000;
    return fit;
}

AudioFitResult MeasureAudioFit(const std::string& path, const std::vector<double>& landingSeconds)
{
    AudioFitResult result;
    const DecodeLimits limits;
    AudioAnalyzer analyzer(limits.sampleRate);
    const DecodeResult decoded = DecodeAudio(
        path, limits, [&](const float* samples, size_t count) { analyzer.Feed(samples, count); },
        [](double) { return true; });
    if (!decoded.ok) {
        result.error = decoded.error;
        return result;
    }
    // A decoded song with no measurable landings still gives ok, with fit.landings at 0.
    result.fit = MeasureOnsetFit(analyzer.Finish(), landingSeconds);
    result.ok = true;
    return result;
}

} // namespace Charting
