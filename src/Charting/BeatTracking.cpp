// BeatTracking: the beats of a whole song from its onset curves. The QM DSP library's tempo and
// dynamic-programming beat trackers at its bar-and-beat tracker's settings, which found the tempo
// of recorded songs where aubio's own lost two in three (tools/charting/real_songs.py measures
// it); then the tempo a listener taps, the kick's side of the beat and the attacks.
#include "Charting/AudioAnalysis.h"
#include "Charting/OnsetFit.h"

#include <qm-dsp/dsp/tempotracking/TempoTrackV2.h>

#include <algorithm>
#include <cmath>

namespace Charting {
namespace {

// The taps a minute a listener follows; outside them the tempo is taken at its double or half.
constexpr double FewestTaps = 70, MostTaps = 180;
// The kick's rises within this of a beat count for it; the off-beat must be this much stronger to
// take the beat. On the real-song set the kick was 1.43 and 1.49 times stronger on the off-beat
// where the tracker had followed it, and up to 1.27 where it had not.
constexpr double KickRadiusSeconds = 0.03;
constexpr double OffBeatKick = 1.35;
constexpr size_t AlignBeats = 8; // beats on either side whose attacks place a beat
// A repeat up to this long counts as a bar, at this weight against one at the beat.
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
    TempoTrackV2 tracker(float(AnalysisHop / hopSeconds), AnalysisHop);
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

// The curve's value at its peak within radius of t; 0 when it has none.
double peakValueNear(const std::vector<float>& curve, double hopSeconds, double t, double radius)
{
    const double at = peakNear(curve, hopSeconds, t, radius);
    return at < 0 ? 0 : curve[size_t(std::lround(at / hopSeconds))];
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

// The share of beats on an attack, as the finished chart's landings are measured; the beats are
// still where the onset curve peaks, a little after the attack begins.
double onsetFitOf(const AudioFeatures& f, const std::vector<double>& beats)
{
    std::vector<double> attacks(beats);
    for (double& t : attacks)
        t -= FluxLagSeconds;
    return MeasureOnsetFit(f, attacks).share;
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
        for (size_t i = 0; i < beats.size(); ++i)
            side[i % 2] += peakValueNear(f.onset, hop, beats[i], 2 * hop);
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
    // whole song moves by half a beat. Not onto a side where the beats would miss the song's
    // attacks, though: a bass or a low pad that sounds on the "and" of a song whose drums and tune
    // strike the beat is no kick, and the chart would not follow its music.
    if (!f.kick.empty()) {
        double on = 0, off = 0;
        std::vector<double> between(beats);
        for (size_t i = 0; i + 1 < beats.size(); ++i) {
            const double mid = (beats[i] + beats[i + 1]) / 2;
            on += peakValueNear(f.kick, hop, beats[i], KickRadiusSeconds);
            off += peakValueNear(f.kick, hop, mid, KickRadiusSeconds);
            between[i] = mid;
        }
        if (off > OffBeatKick * on && onsetFitOf(f, between) >= MinimumOnsetFit)
            beats = std::move(between);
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
