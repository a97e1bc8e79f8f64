// AudioAnalysis: the analysis of a song step by step: the QM DSP library's complex-domain onset
// curve (ComplexCue, set up as its bar-and-beat tracker sets it: 11.6 ms steps, a window of two
// steps, no whitening), from the same frame's spectrum the onset and kick curves, aubio's loudness
// and yinfast pitch; the beats follow at the end (BeatTracking.cpp). yinfast was the one pitch
// method confident on a full mix. One spectrum a step for the three onset curves keeps charting
// within the time the trackers alone take.
#include "Charting/AudioAnalysis.h"

#include "Charting/ComplexCue.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace Charting {
namespace {

constexpr unsigned Hop = AnalysisHop;
constexpr unsigned CueWindow = 2 * Hop; // the bar-and-beat tracker's frame: two steps
constexpr unsigned PitchWindow = 1024;
constexpr unsigned PitchHop = 2 * Hop;  // a melody note lasts many steps: every other one is enough
constexpr float PitchConfidence = 0.8f; // yinfast's own confidence, below which a step has no pitch
constexpr float SilenceDb = -60;
constexpr size_t SpectrumBins = CueWindow / 2; // the highest bin (11 kHz) adds nothing to a rise
constexpr size_t KickBins = 4;                 // of the 512-sample frame at 22,050 Hz: up to 172 Hz

// log(1 + x) for x >= 0, within 1e-9: the onset curves take it of every bin of every step, where
// the library's log1p alone cost a tenth of the charting. The mantissa m is brought into
// [sqrt(1/2), sqrt(2)), where log m = 2 atanh(s), s = (m - 1) / (m + 1) <= 0.172, whose series
// to s^9 is that close.
double lnOfOnePlus(double x)
{
    const double y = 1 + x;
    const auto bits = std::bit_cast<uint64_t>(y);
    int exponent = int((bits >> 52) & 0x7ff) - 1023;
    double m = std::bit_cast<double>((bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
    if (m > std::numbers::sqrt2) {
        m /= 2;
        ++exponent;
    }
    const double s = (m - 1) / (m + 1), s2 = s * s;
    const double series = s * (2 + s2 * (2.0 / 3 + s2 * (2.0 / 5 + s2 * (2.0 / 7 + s2 * (2.0 / 9)))));
    return series + exponent * std::numbers::ln2;
}

} // namespace

struct AudioAnalyzer::Detectors {
    aubio_pitch_t* pitch = nullptr;
    fvec_t* in = nullptr;
    fvec_t* pitchIn = nullptr;
    fvec_t* out = nullptr;
    ComplexCue cue{CueWindow};
    std::vector<double> cueFrame = std::vector<double>(CueWindow, 0.0);
    std::vector<double> lastSpectrum = std::vector<double>(SpectrumBins, 0.0);
    std::vector<double> olderSpectrum = std::vector<double>(SpectrumBins, 0.0);
    long steps = 0;
    ~Detectors()
    {
        if (pitch)
            del_aubio_pitch(pitch);
        if (in)
            del_fvec(in);
        if (pitchIn)
            del_fvec(pitchIn);
        if (out)
            del_fvec(out);
    }
};

AudioAnalyzer::AudioAnalyzer(int sampleRate) : detectors(std::make_unique<Detectors>())
{
    Detectors& d = *detectors;
    const unsigned rate = unsigned(sampleRate);
    d.pitch = new_aubio_pitch("yinfast", PitchWindow, PitchHop, rate);
    aubio_pitch_set_unit(d.pitch, "midi");
    aubio_pitch_set_silence(d.pitch, SilenceDb);
    d.in = new_fvec(Hop);
    d.pitchIn = new_fvec(PitchHop);
    d.out = new_fvec(1);
    features.hopSeconds = double(Hop) / sampleRate;
    pending.reserve(Hop);
}

AudioAnalyzer::~AudioAnalyzer() = default;

void AudioAnalyzer::Feed(const float* samples, size_t count)
{
    while (count > 0) {
        const size_t take = std::min(count, size_t(Hop) - pending.size());
        pending.insert(pending.end(), samples, samples + take);
        samples += take;
        count -= take;
        if (pending.size() == Hop) {
            step();
            pending.clear();
        }
    }
}

void AudioAnalyzer::step()
{
    Detectors& d = *detectors;
    std::copy(pending.begin(), pending.end(), d.in->data);
    features.level.push_back(float(std::max(-100.0, double(aubio_db_spl(d.in)))));

    std::copy(d.cueFrame.begin() + Hop, d.cueFrame.end(), d.cueFrame.begin());
    std::copy(pending.begin(), pending.end(), d.cueFrame.begin() + Hop);
    features.beatCue.push_back(float(d.cue.Process(d.cueFrame.data())));

    // The onsets and the kick: the rise of the log spectrum of the tracker's own frame, over all of
    // it and under about 170 Hz. One spectrum a step serves the three curves.
    // Each frame is held against the one two steps back, which shares no sample with it, so an
    // attack makes one peak wherever it falls within a step.
    const double* magnitude = d.cue.Magnitude();
    double rise = 0, kick = 0;
    for (size_t bin = 0; bin < SpectrumBins; ++bin) {
        const double now = lnOfOnePlus(100 * magnitude[bin]);
        const double up = std::max(0.0, now - d.olderSpectrum[bin]);
        rise += up;
        if (bin >= 1 && bin < KickBins)
            kick += up;
        d.olderSpectrum[bin] = d.lastSpectrum[bin];
        d.lastSpectrum[bin] = now;
    }
    features.onset.push_back(float(rise));
    features.kick.push_back(float(kick));

    const size_t half = size_t(d.steps % 2) * Hop;
    std::copy(pending.begin(), pending.end(), d.pitchIn->data + half);
    if (half > 0) {
        aubio_pitch_do(d.pitch, d.pitchIn, d.out);
        const float key = d.out->data[0];
        const float pitch = aubio_pitch_get_confidence(d.pitch) >= PitchConfidence && key > 0 ? key : 0;
        features.pitch.back() = pitch;
        features.pitch.push_back(pitch);
    } else {
        features.pitch.push_back(0);
    }
    ++d.steps;
}

AudioFeatures AudioAnalyzer::Finish()
{
    if (!pending.empty()) {
        pending.resize(Hop, 0.0f);
        step();
        pending.clear();
    }
    features.beats = TrackBeats(features);
    return std::move(features);
}

double PeakShift(double a, double b, double c)
{
    const double bend = a - 2 * b + c;
    return bend < 0 ? std::clamp(0.5 * (a - c) / bend, -0.5, 0.5) : 0;
}

} // namespace Charting
