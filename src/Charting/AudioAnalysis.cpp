// AudioAnalysis: the QM DSP library's complex-domain onset curve, tempo tracker and
// dynamic-programming beat tracker, set up as its bar-and-beat tracker sets them (11.6 ms steps, a
// window of two steps, no whitening); from the same frame's spectrum the onset and kick curves;
// aubio's loudness and yinfast pitch. That tracker found the tempo of recorded songs where aubio's
// own lost two in three (tools/charting/real_songs.py measures it); yinfast was the one pitch
// method confident on a full mix. One spectrum a step for the three onset curves keeps charting
// within the time the trackers alone take.
#include "Charting/AudioAnalysis.h"

#include "Charting/ComplexCue.h"

#include <aubio/aubio.h>
#include <qm-dsp/dsp/tempotracking/TempoTrackV2.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace Charting {
namespace {

constexpr unsigned Hop = 256;
constexpr unsigned CueWindow = 2 * Hop; // the bar-and-beat tracker's frame: two steps
constexpr unsigned PitchWindow = 1024;
constexpr unsigned PitchHop = 2 * Hop;  // a melody note lasts many steps: every other one is enough
constexpr float PitchConfidence = 0.8f; // yinfast's own confidence, below which a step has no pitch
constexpr float SilenceDb = -60;
constexpr size_t SpectrumBins = CueWindow / 2; // the highest bin (11 kHz) adds nothing to a rise
constexpr size_t KickBins = 4;                 // of the 512-sample frame at 22,050 Hz: up to 172 Hz
// The taps a minute a listener follows; outside them the tempo is taken at its double or half.
constexpr double FewestTaps = 70, MostTaps = 180;
// The kick's rises within this of a beat count for it; the off-beat must be this much stronger to
// take the beat. On the real-song set the kick was 1.43 and 1.49 times stronger on the off-beat
// where the tracker had followed it, and up to 1.27 where it had not.
constexpr double KickRadiusSeconds = 0.03;
constexpr double OffBeatKick = 1.35;
constexpr size_t AlignBeats = 8; // beats on either side whose attacks place a beat
constexpr double LongestBarSeconds = 2, BarWeight = 0.5;
// How far a stretch of beats may have strayed from the attacks, in beats, and how much harder the
// attacks must strike where it is brought back.
constexpr double MostOffBeat = 0.2;
constexpr double HarderElsewhere = 1.3;
// The onsets must recur this much more plainly at one and a half (or two thirds of) the tracker's
// period to move it there, over two bars. On the real-song set: 3.0 times where the tracker had
// locked on two beats in three, at most 0.35 elsewhere.
constexpr int CombBeats = 8;
constexpr double ThreeInTwo = 1.25;
// Every other beat this much weaker than the rest is no beat but an eighth: a slow ballad tracked
// at its double measured 0.38, steady songs at their own tempo 0.74 and more.
constexpr double WeakSide = 0.5;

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

namespace {

// The autocorrelation of an onset curve's rises, lags 0 to lags - 1 steps, 1 at lag 0; empty when
// the curve never rises. Only the rises above the curve's own level of the last second count: a
// loud stretch or a held chord says nothing of the beat.
template <typename It>
std::vector<double> riseAutocorrelation(It first, It last, double hopSeconds, size_t lags)
{
    const size_t n = size_t(last - first);
    const size_t span = size_t(1.0 / hopSeconds);
    std::vector<double> sum(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i)
        sum[i + 1] = sum[i] + first[long(i)];
    std::vector<double> rise(n);
    double mean = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t a = i >= span / 2 ? i - span / 2 : 0, b = std::min(n, i + span / 2 + 1);
        rise[i] = std::max(0.0, double(first[long(i)]) - (sum[b] - sum[a]) / double(b - a));
        mean += rise[i];
    }
    mean /= double(std::max<size_t>(1, n));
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
        return {};
    std::vector<double> ac(std::min(lags, n), 0.0);
    ac[0] = 1;
    for (size_t lag = 1; lag < ac.size(); ++lag)
        ac[lag] = correlation(lag) / energy;
    return ac;
}

// How strongly a curve's rises recur at a period and its first multiples: the mean of the
// autocorrelation there, between steps by a straight line; nothing when the lags run out.
double combAt(const std::vector<double>& ac, double periodSteps)
{
    double sum = 0;
    for (int k = 1; k <= CombBeats; ++k) {
        const double lag = k * periodSteps;
        const size_t i = size_t(lag);
        if (lag < 1 || i + 1 >= ac.size())
            return -1;
        sum += ac[i] + (lag - double(i)) * (ac[i + 1] - ac[i]);
    }
    return sum / CombBeats;
}

} // namespace

Pulse FindPulse(const std::vector<float>& curve, double hopSeconds)
{
    Pulse pulse;
    const size_t n = curve.size();
    // The band's edges are kept whole: a song at 70 BPM must not fall a fraction of a step outside.
    const size_t shortest = size_t(std::floor(60.0 / MostTaps / hopSeconds)) - 1;
    const size_t longest = size_t(std::ceil(60.0 / FewestTaps / hopSeconds)) + 1;
    if (hopSeconds <= 0 || n < 8 * longest)
        return pulse;
    const std::vector<double> ac =
        riseAutocorrelation(curve.begin(), curve.end(), hopSeconds, 4 * longest + 3);
    if (ac.empty())
        return pulse;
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
    pulse.periodSeconds = (double(lag) + PeakShift(a, b, c)) * hopSeconds;
    // How plainly the song repeats: at the beat, or at the bar where the beats between are soft (a
    // waltz at 165 that accents its bar repeated 0.75 at 1.1 s and not at all at its beat). A bar
    // counts half: a pad's slow swells repeat at 0.12 somewhere up to 2 s, songs' bars at 0.40
    // and more, and the beat of every song but that waltz at 0.22 and more.
    pulse.periodicity = b;
    for (size_t l = shortest; l < ac.size() && double(l) * hopSeconds <= LongestBarSeconds; ++l)
        pulse.periodicity = std::max(pulse.periodicity, BarWeight * ac[l]);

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

// A period of one and a half beats recurs only at its even multiples, while the true beat recurs
// at every one and at the bar.
double MetricalTempo(const std::vector<double>& sounding, double hopSeconds, double bpm)
{
    if (bpm <= 0 || hopSeconds <= 0)
        return bpm;
    const double periodSteps = 60 / bpm / hopSeconds;
    const size_t lags = size_t(std::ceil(CombBeats * 1.5 * periodSteps)) + 2;
    // A song shorter than a few of the longest combs tells nothing either way.
    if (sounding.size() < 2 * lags)
        return bpm;
    const std::vector<double> ac = riseAutocorrelation(sounding.begin(), sounding.end(), hopSeconds, lags);
    double tempo = bpm, best = combAt(ac, periodSteps);
    for (const double ratio : {2.0 / 3.0, 1.5}) {
        const double score = combAt(ac, periodSteps * ratio);
        if (score > ThreeInTwo * std::max(best, 0.0) && score > 0)
            tempo = bpm / ratio, best = score;
    }
    return tempo;
}

namespace {

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The QM tracker over the sounding part of the cue, its tempo free or held near bpm; beat times
// in seconds at the tracker's own steps.
std::vector<double> qmBeats(const std::vector<double>& cue, size_t begin, double hopSeconds, double bpm)
{
    std::vector<double> period(cue.size(), 0.0), tempi, steps;
    TempoTrackV2 tracker(float(Hop / hopSeconds), Hop);
    tracker.calculateBeatPeriod(cue, period, tempi, bpm > 0 ? bpm : 120.0, bpm > 0);
    tracker.calculateBeats(cue, period, steps, 0.9, 4.0);
    std::vector<double> beats;
    beats.reserve(steps.size());
    for (double s : steps)
        beats.push_back((s + double(begin)) * hopSeconds);
    return beats;
}

double tempoOf(const std::vector<double>& beats)
{
    std::vector<double> gaps;
    for (size_t i = 1; i < beats.size(); ++i)
        gaps.push_back(beats[i] - beats[i - 1]);
    const double gap = medianOf(gaps);
    return gap > 0 ? 60 / gap : 0;
}

// The curve's peak within radius of t, timed between steps by a parabola; -1 when it has none.
double peakNear(const std::vector<float>& curve, double hopSeconds, double t, double radius)
{
    const long first = std::max(1L, long(std::ceil((t - radius) / hopSeconds)));
    const long last = std::min(long(curve.size()) - 2, long(std::floor((t + radius) / hopSeconds)));
    long best = -1;
    for (long i = first; i <= last; ++i)
        if (curve[size_t(i)] > 0 && (best < 0 || curve[size_t(i)] > curve[size_t(best)]))
            best = i;
    if (best < 0)
        return -1;
    return (double(best) + PeakShift(curve[size_t(best - 1)], curve[size_t(best)], curve[size_t(best + 1)])) *
           hopSeconds;
}

// The strongest value of a curve within a step of t, over the curve's mean.
double strikeAt(const std::vector<float>& curve, double mean, double hopSeconds, double t)
{
    const long i = std::lround(t / hopSeconds);
    double best = 0;
    for (long k = std::max(0L, i - 1); k <= std::min(long(curve.size()) - 1, i + 1); ++k)
        best = std::max(best, double(curve[size_t(k)]));
    return mean > 0 ? best / mean : 0;
}

// The tracker's beats drift off the attacks for a stretch now and then, further than the attacks'
// own alignment reaches (a fifth of a beat, where the tempo wavers). Each beat moves by the shift,
// within that fifth, at which its own and its neighbours' beats strike hardest on the onsets and the
// kick together, when that is plainly harder than where they are. The shift must lie inside the
// range: one at its edge leans towards a sixteenth, which is no beat.
void backOnTheBeat(std::vector<double>& beats, const AudioFeatures& f, double period)
{
    const double hop = f.hopSeconds;
    const long reach = long(std::floor(MostOffBeat * period / hop));
    if (reach < 2 || beats.size() < 2 * AlignBeats + 1 || f.kick.size() != f.onset.size())
        return;
    double onsetMean = 0, kickMean = 0;
    for (size_t i = 0; i < f.onset.size(); ++i)
        onsetMean += f.onset[i], kickMean += f.kick[i];
    onsetMean /= double(f.onset.size());
    kickMean /= double(f.kick.size());
    // strike[i][k]: beat i moved by k - reach steps.
    const size_t shifts = size_t(2 * reach + 1);
    std::vector<double> strike(beats.size() * shifts);
    for (size_t i = 0; i < beats.size(); ++i)
        for (size_t k = 0; k < shifts; ++k) {
            const double t = beats[i] + double(long(k) - reach) * hop;
            strike[i * shifts + k] =
                strikeAt(f.onset, onsetMean, hop, t) + strikeAt(f.kick, kickMean, hop, t);
        }
    std::vector<double> moved(beats.size(), 0.0), sum(shifts);
    for (size_t i = 0; i < beats.size(); ++i) {
        std::fill(sum.begin(), sum.end(), 0.0);
        for (size_t j = i >= AlignBeats ? i - AlignBeats : 0; j < std::min(beats.size(), i + AlignBeats + 1);
             ++j)
            for (size_t k = 0; k < shifts; ++k)
                sum[k] += strike[j * shifts + k];
        // The middle of the top (a strike spans three steps of it), which must lie inside the range.
        const double top = *std::max_element(sum.begin(), sum.end());
        size_t first = 0, last = shifts - 1;
        while (sum[first] < top)
            ++first;
        while (sum[last] < top)
            --last;
        const size_t best = (first + last) / 2;
        const bool inside = first >= 1 && last + 2 <= shifts;
        if (inside && top > HarderElsewhere * sum[size_t(reach)])
            moved[i] = double(long(best) - reach) * hop;
    }
    for (size_t i = 0; i < beats.size(); ++i)
        beats[i] += moved[i];
    // Where a stretch meets the rest, a beat whose neighbours were half of each kind may stay
    // behind, out of line with the beats on either side: it goes between them.
    for (size_t i = 1; i + 1 < beats.size(); ++i) {
        const double middle = (beats[i - 1] + beats[i + 1]) / 2;
        const bool steady = std::abs(beats[i + 1] - beats[i - 1] - 2 * period) < period / 8;
        if (steady && std::abs(beats[i] - middle) > period / 8)
            beats[i] = middle;
    }
}

} // namespace

std::vector<double> TrackBeats(const AudioFeatures& f)
{
    const std::vector<float>& cue = f.beatCue;
    const double hop = f.hopSeconds;
    // Silence before and after the song would only pull the tracker towards no tempo at all.
    size_t begin = 0, end = cue.size();
    while (begin < end && cue[begin] <= 0)
        ++begin;
    while (end > begin && cue[end - 1] <= 0)
        --end;
    if (end - begin < 16 || hop <= 0)
        return {};
    const std::vector<double> sounding(cue.begin() + long(begin), cue.begin() + long(end));
    std::vector<double> beats = qmBeats(sounding, begin, hop, 0);
    // At a tempo the onsets do not bear out, or outside the taps a listener follows, the tracker runs
    // again held to the right one.
    const double bpm = tempoOf(beats);
    double wanted = MetricalTempo(sounding, hop, bpm);
    if (wanted > 0 && wanted < FewestTaps)
        wanted *= 2;
    else if (wanted > MostTaps)
        wanted /= 2;
    if (wanted > 0)
        beats = qmBeats(sounding, begin, hop, wanted);
    if (beats.size() < 4)
        return beats;
    // Every other beat far weaker (a kick alone, a slow song the tracker counted in eighths): the
    // beats are the strong half, where that is still a tempo a listener taps.
    if (tempoOf(beats) / 2 >= FewestTaps * 0.98) {
        double side[2] = {0, 0};
        for (size_t i = 0; i < beats.size(); ++i) {
            const double at = peakNear(f.onset, hop, beats[i], 2 * hop);
            side[i % 2] += at < 0 ? 0 : f.onset[size_t(std::lround(at / hop))];
        }
        const size_t strong = side[1] > side[0] ? 1 : 0;
        if (side[1 - strong] < WeakSide * side[strong]) {
            std::vector<double> kept;
            for (size_t i = strong; i < beats.size(); i += 2)
                kept.push_back(beats[i]);
            beats = std::move(kept);
        }
    }
    const double period = 60 / tempoOf(beats);

    // The beat is where the kick is: a tracker that followed the off-beat hi-hats or bass over the
    // whole song moves by half a beat.
    if (!f.kick.empty()) {
        double on = 0, off = 0;
        for (size_t i = 0; i + 1 < beats.size(); ++i) {
            const double mid = (beats[i] + beats[i + 1]) / 2;
            const double a = peakNear(f.kick, hop, beats[i], KickRadiusSeconds);
            const double b = peakNear(f.kick, hop, mid, KickRadiusSeconds);
            on += a < 0 ? 0 : f.kick[size_t(std::lround(a / hop))];
            off += b < 0 ? 0 : f.kick[size_t(std::lround(b / hop))];
        }
        if (off > OffBeatKick * on)
            for (size_t i = 0; i + 1 < beats.size(); ++i)
                beats[i] = (beats[i] + beats[i + 1]) / 2;
    }

    backOnTheBeat(beats, f, period);

    // The tracker's curve peaks 13 to 25 ms into an attack, by its shape; the spectral flux at its
    // start. Each beat moves by the median distance to the attacks of its own and its neighbours'
    // beats, so the beats sit on the attacks while no one stray hi-hat pulls a beat of its own.
    std::vector<double> offsets(beats.size(), 1e9);
    const double radius = std::min(period / 8, 0.06);
    for (size_t i = 0; i < beats.size(); ++i) {
        const double at = peakNear(f.onset, hop, beats[i], radius);
        if (at >= 0)
            offsets[i] = at - beats[i];
    }
    std::vector<double> moved(beats.size(), 0.0);
    for (size_t i = 0; i < beats.size(); ++i) {
        std::vector<double> around;
        for (size_t j = i >= AlignBeats ? i - AlignBeats : 0; j < std::min(beats.size(), i + AlignBeats + 1);
             ++j)
            if (offsets[j] < 1e8)
                around.push_back(offsets[j]);
        moved[i] = around.size() >= AlignBeats / 2 ? medianOf(around) : 0;
    }
    for (size_t i = 0; i < beats.size(); ++i)
        beats[i] = std::max(0.0, beats[i] + moved[i] - FluxLagSeconds);
    return beats;
}

} // namespace Charting
