// AudioAnalysis: aubio's spectral-flux onsets, loudness and yinfast pitch per step; a low-pass
// energy rise for the kick drum; and the QM DSP library's complex-domain onset curve, tempo
// tracker and dynamic-programming beat tracker, set up as its bar-and-beat tracker sets them
// (11.6 ms steps, a window of two steps, no whitening). That tracker found the tempo of recorded
// rock, metal, electronic and acoustic songs where aubio's own tracker lost two in three
// (tools/charting/real_songs.py measures it); yinfast was the one pitch method confident on a
// full mix.
#include "Charting/AudioAnalysis.h"

#include <aubio/aubio.h>
#include <qm-dsp/dsp/onsets/DetectionFunction.h>
#include <qm-dsp/dsp/tempotracking/TempoTrackV2.h>

#include <algorithm>
#include <cmath>

namespace Charting {
namespace {

constexpr unsigned Window = 1024;
constexpr unsigned Hop = 256;
constexpr unsigned CueWindow = 2 * Hop; // the bar-and-beat tracker's frame: two steps
constexpr unsigned PitchWindow = 1024;
constexpr unsigned PitchHop = 2 * Hop;  // a melody note lasts many steps: every other one is enough
constexpr float PitchConfidence = 0.8f; // yinfast's own confidence, below which a step has no pitch
constexpr float SilenceDb = -60;
constexpr double KickHz = 150;
// The taps a minute a listener follows; outside them the tempo is taken at its double or half.
constexpr double FewestTaps = 70, MostTaps = 180;
// The tracker's steps peak about two steps after a kick's attack begins (25-27 ms on click
// tracks at 70 to 180 BPM): its beats move back by that much, onto the attack a player hears.
constexpr double BeatLagSeconds = -0.025;

} // namespace

struct AudioAnalyzer::Detectors {
    aubio_onset_t* onset = nullptr;
    aubio_pitch_t* pitch = nullptr;
    fvec_t* in = nullptr;
    fvec_t* pitchIn = nullptr;
    fvec_t* out = nullptr;
    std::unique_ptr<DetectionFunction> cue;
    std::vector<double> cueFrame = std::vector<double>(CueWindow, 0.0);
    // A second-order Butterworth low-pass (direct form I) for the kick's energy.
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double lastKick = 0;
    long steps = 0;
    ~Detectors()
    {
        if (onset)
            del_aubio_onset(onset);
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
    d.onset = new_aubio_onset("specflux", Window, Hop, rate);
    d.pitch = new_aubio_pitch("yinfast", PitchWindow, PitchHop, rate);
    aubio_pitch_set_unit(d.pitch, "midi");
    aubio_pitch_set_silence(d.pitch, SilenceDb);
    d.in = new_fvec(Hop);
    d.pitchIn = new_fvec(PitchHop);
    d.out = new_fvec(1);
    DFConfig config{};
    config.stepSize = Hop;
    config.frameLength = CueWindow;
    config.DFType = DF_COMPLEXSD;
    config.dbRise = 3;
    config.adaptiveWhitening = false;
    config.whiteningRelaxCoeff = -1;
    config.whiteningFloor = -1;
    d.cue = std::make_unique<DetectionFunction>(config);
    const double k = std::tan(M_PI * KickHz / sampleRate), q = M_SQRT1_2;
    const double norm = 1 / (1 + k / q + k * k);
    d.b0 = k * k * norm, d.b1 = 2 * d.b0, d.b2 = d.b0;
    d.a1 = 2 * (k * k - 1) * norm, d.a2 = (1 - k / q + k * k) * norm;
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
    aubio_onset_do(d.onset, d.in, d.out);
    features.onset.push_back(aubio_onset_get_descriptor(d.onset));
    features.level.push_back(float(std::max(-100.0, double(aubio_db_spl(d.in)))));

    std::copy(d.cueFrame.begin() + Hop, d.cueFrame.end(), d.cueFrame.begin());
    std::copy(pending.begin(), pending.end(), d.cueFrame.begin() + Hop);
    features.beatCue.push_back(float(d.cue->processTimeDomain(d.cueFrame.data())));

    double energy = 0;
    for (float x : pending) {
        const double y = d.b0 * x + d.b1 * d.x1 + d.b2 * d.x2 - d.a1 * d.y1 - d.a2 * d.y2;
        d.x2 = d.x1, d.x1 = x, d.y2 = d.y1, d.y1 = y;
        energy += y * y;
    }
    const double kick = std::sqrt(energy / Hop);
    features.kick.push_back(float(std::max(0.0, kick - d.lastKick)));
    d.lastKick = kick;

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
    features.beats = TrackBeats(features.beatCue, features.hopSeconds);
    return std::move(features);
}

Pulse FindPulse(const std::vector<float>& curve, double hopSeconds)
{
    Pulse pulse;
    const size_t n = curve.size();
    // The band's edges are kept whole: a song at 70 BPM must not fall a fraction of a step outside.
    const size_t shortest = size_t(std::floor(60.0 / MostTaps / hopSeconds)) - 1;
    const size_t longest = size_t(std::ceil(60.0 / FewestTaps / hopSeconds)) + 1;
    if (hopSeconds <= 0 || n < 8 * longest)
        return pulse;
    // Only the rises above the curve's own level of the last second count: a loud stretch or a
    // held chord says nothing of the beat.
    const size_t span = size_t(1.0 / hopSeconds);
    std::vector<double> sum(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i)
        sum[i + 1] = sum[i] + curve[i];
    std::vector<double> rise(n);
    double mean = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t a = i >= span / 2 ? i - span / 2 : 0, b = std::min(n, i + span / 2 + 1);
        rise[i] = std::max(0.0, curve[i] - (sum[b] - sum[a]) / double(b - a));
        mean += rise[i];
    }
    mean /= double(n);
    for (double& r : rise)
        r -= mean;
    auto correlation = [&](size_t lag) {
        double c = 0;
        for (size_t i = lag; i < n; ++i)
            c += rise[i] * rise[i - lag];
        return c;
    };
    const double energy = correlation(0);
    if (energy <= 0)
        return pulse;
    std::vector<double> ac(4 * longest + 3, 0.0);
    for (size_t lag = 1; lag < ac.size() && lag < n; ++lag)
        ac[lag] = correlation(lag) / energy;
    // A comb over the beat, the half bar and the bar, so the tempo a listener taps wins over a
    // lag that only the hi-hat repeats.
    double best = -1e9;
    size_t lag = shortest;
    for (size_t l = shortest; l <= longest; ++l) {
        const double score = ac[l] + 0.5 * ac[2 * l] + 0.25 * ac[4 * l];
        if (score > best)
            best = score, lag = l;
    }
    // Between steps the true period lies where a parabola through the three values peaks.
    const double a = ac[lag - 1], b = ac[lag], c = ac[lag + 1];
    const double shift = (a - 2 * b + c) < 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
    pulse.periodSeconds = (double(lag) + std::clamp(shift, -0.5, 0.5)) * hopSeconds;
    pulse.periodicity = b;

    std::vector<float> sorted;
    sorted.reserve(n);
    for (float v : curve)
        if (v > 0)
            sorted.push_back(v);
    if (sorted.size() < 20)
        return pulse;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const size_t top = sorted.size() - sorted.size() / 20;
    double topSum = 0;
    for (size_t i = top; i < sorted.size(); ++i)
        topSum += sorted[i];
    pulse.sharpness = median > 0 ? topSum / double(sorted.size() - top) / median : 0;
    return pulse;
}

std::vector<double> TrackBeats(const std::vector<float>& beatCue, double hopSeconds)
{
    // Silence before and after the song would only pull the tracker towards no tempo at all.
    size_t begin = 0, end = beatCue.size();
    while (begin < end && beatCue[begin] <= 0)
        ++begin;
    while (end > begin && beatCue[end - 1] <= 0)
        --end;
    if (end - begin < 16 || hopSeconds <= 0)
        return {};
    const std::vector<float> sounding(beatCue.begin() + long(begin), beatCue.begin() + long(end));
    const Pulse pulse = FindPulse(sounding, hopSeconds);
    std::vector<double> cue(sounding.begin(), sounding.end());
    std::vector<double> period(cue.size(), 0.0), tempi, steps;
    TempoTrackV2 tracker(float(Hop / hopSeconds), Hop);
    if (pulse.periodSeconds > 0)
        tracker.calculateBeatPeriod(cue, period, tempi, 60.0 / pulse.periodSeconds, true);
    else
        tracker.calculateBeatPeriod(cue, period, tempi, 120.0, false);
    tracker.calculateBeats(cue, period, steps, 0.9, 4.0);
    std::vector<double> beats;
    beats.reserve(steps.size());
    for (double s : steps)
        beats.push_back((s + double(begin)) * hopSeconds + BeatLagSeconds);
    return beats;
}

} // namespace Charting
