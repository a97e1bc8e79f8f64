// AudioAnalysis: runs aubio's beat tracker, onset detector and pitch detector over the decoded
// samples block by block and keeps one small record per analysis step, so memory grows with the
// song's length in steps (about 86 a second), never in samples.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace Charting {

struct AudioFeatures {
    double hopSeconds = 0;
    std::vector<double> beats; // seconds, from aubio's tracker
    std::vector<float> onset;  // onset detection value per step
    std::vector<float> level;  // loudness per step, dB (-100 for silence)
    std::vector<float> pitch;  // MIDI key per step, 0 where no pitch is clear
};

class AudioAnalyzer {
public:
    explicit AudioAnalyzer(int sampleRate);
    ~AudioAnalyzer();
    AudioAnalyzer(const AudioAnalyzer&) = delete;
    AudioAnalyzer& operator=(const AudioAnalyzer&) = delete;

    void Feed(const float* samples, size_t count);
    AudioFeatures Finish();

private:
    struct Aubio;
    std::unique_ptr<Aubio> aubio;
    AudioFeatures features;
    std::vector<float> pending;
    void step();
};

} // namespace Charting
