// ComplexCue: the beat tracker's onset curve, the complex-domain deviation of each frame's spectrum
// from what the two frames before it predict, and that frame's magnitude spectrum.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class FFTReal;

namespace Charting {

class ComplexCue {
public:
    explicit ComplexCue(size_t frameLength);
    ~ComplexCue();
    ComplexCue(const ComplexCue&) = delete;
    ComplexCue& operator=(const ComplexCue&) = delete;

    // One frame of frameLength samples, each one step after the last; returns its deviation.
    double Process(const double* frame);
    // The magnitudes of the last frame's bins, frameLength / 2 + 1 of them.
    const double* Magnitude() const { return magnitude.data(); }

private:
    size_t length;
    std::unique_ptr<FFTReal> fft;
    std::vector<double> window, shifted, real, imag, magnitude;
    // Each bin's phase one and two frames back, as unit vectors: the prediction needs only their
    // products, so no angle is ever taken or turned back into a sine.
    std::vector<double> lastRe, lastIm, olderRe, olderIm;
};

} // namespace Charting
