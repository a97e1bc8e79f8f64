// AudioAnalysis: runs the onset, loudness and pitch detectors over the decoded samples block by
// block and keeps one small record per analysis step (about 86 a second, never the samples); at
// the end the beat tracker reads the whole song's onset curve at once and places the beats.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace Charting {

// The analysis step, in samples at the analysis rate (22,050 Hz: 11.6 ms).
constexpr unsigned AnalysisHop = 256;

// The onset curve (AudioFeatures::onset) peaks this long after an attack begins, a soft kick or a
// sharp snare alike (0.3 and 3.2 ms on click tracks).
constexpr double FluxLagSeconds = 0.002;

struct AudioFeatures {
    double hopSeconds = 0;
    std::vector<double> beats;  // seconds, from the beat tracker
    std::vector<float> onset;   // rise of the log spectrum per step, the whole band
    std::vector<float> kick;    // the same under about 170 Hz: kick drum and bass
    std::vector<float> level;   // loudness per step, dB (-100 for silence)
    std::vector<float> pitch;   // MIDI key per step, 0 where no pitch is clear
    std::vector<float> beatCue; // the beat tracker's own onset curve (complex-domain deviation)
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
    struct Detectors;
    std::unique_ptr<Detectors> detectors;
    AudioFeatures features;
    std::vector<float> pending;
    void step();
};

// Where a peak of three values (a, b, c one step apart, b the highest) truly lies, in steps from b:
// the top of the parabola through them, within half a step.
double PeakShift(double a, double b, double c);

// How plainly an onset curve repeats: its one tempo over the whole song and how sure that is.
struct Pulse {
    double periodSeconds = 0; // the beat a listener taps, 70 to 180 a minute
    double periodicity = 0;   // the autocorrelation at that period or at a bar of up to 2 s, -1..1
    double sharpness = 0;     // mean of the strongest 5 % of the curve over its median
};
Pulse FindPulse(const std::vector<float>& curve, double hopSeconds);

// The tracker now and then locks on two beats in three, or three in two: the tempo, among bpm and
// those two, at which an onset curve (its sounding part) plainly recurs over the whole song.
double MetricalTempo(const std::vector<double>& curve, double hopSeconds, double bpm);

// The beats of a whole song: the QM tracker over its beat cue (held to the metrical tempo, then to
// the double or half where it falls outside 70 to 180 taps a minute), moved half a beat where the kick says
// the tracker follows the off-beat, then set on the attacks of the onset curve. Seconds.
std::vector<double> TrackBeats(const AudioFeatures& features);

} // namespace Charting
