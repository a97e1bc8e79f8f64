// ChartPlan: landings on the beats the tracker found, set on their attacks and picked by onset strength;
// hold tiles over notes held across soft beats and over breaks; camera changes where the loudness
// or the density of onsets turns.
#include "Charting/ChartPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Charting {
namespace {

constexpr float SilentDb = -55;     // a beat this quiet is a pause, not a landing
constexpr double SteadyShare = 0.1; // an interval within 10 % of the typical one is steady
constexpr double PeriodicityFloor = 0.09, PeriodicityRange = 0.09;
constexpr double SharpnessFloor = 1.7, SharpnessRange = 0.5;
constexpr double FastPeriod = 0.42; // above about 143 BPM the course lands on every other beat
// Shares of the typical onset strength on a beat: below WeakShare a beat is skipped; beats under a
// held note weaker than HeldBeatShare give way to a hold tile.
constexpr double WeakShare = 0.25;
constexpr double HeldBeatShare = 0.7;
constexpr double LongestEmptyGap = 3.0; // a longer gap over sound gets its strongest beat back
// Beats on either side that decide the side a fast course lands on, and how much stronger the
// other side's beats must be to change to it.
constexpr size_t PhaseWindow = 8;
constexpr double SideChange = 1.5;
// How far a beat may move to the attack it belongs to, and how much stronger that attack must be.
constexpr double SnapSeconds = 0.07;
constexpr double SnapShare = 1.5;
constexpr int BarBeats = 4;
constexpr int CameraMinBars = 8, CameraMaxBars = 16;
constexpr double CameraNovelty = 2.0; // dB of loudness change (or its onset equivalent) between sections
constexpr int LowestKey = 48, HighestKey = 84;

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

size_t stepAt(const AudioFeatures& f, double t)
{
    const double s = std::max(0.0, t / f.hopSeconds);
    return std::min(size_t(s), f.onset.empty() ? 0 : f.onset.size() - 1);
}

// The strongest onset within radius of t, so a beat a step or two off its attack still counts.
double onsetAt(const AudioFeatures& f, double t, double radius)
{
    if (f.onset.empty())
        return 0;
    double best = 0;
    for (size_t i = stepAt(f, t - radius), end = stepAt(f, t + radius); i <= end; ++i)
        best = std::max(best, double(f.onset[i]));
    return best;
}

double meanOf(const std::vector<float>& v, const AudioFeatures& f, double from, double to)
{
    if (v.empty())
        return 0;
    const size_t a = stepAt(f, from), b = std::max(a, stepAt(f, to));
    double sum = 0;
    for (size_t i = a; i <= b; ++i)
        sum += v[i];
    return sum / double(b - a + 1);
}

// Confidence: how plainly the onsets repeat at one tempo over the whole song (speech, rubato and
// noise barely correlate with themselves a beat later) times how sharp its attacks stand out (a
// pad swells and fades, it never strikes). The edges sit between what recorded songs and what
// speech, rubato piano, pads and noise measure (tools/charting/real_songs.py).
double beatConfidence(const AudioFeatures& f)
{
    const Pulse pulse = FindPulse(f.beatCue, f.hopSeconds);
    const double repeats = std::clamp((pulse.periodicity - PeriodicityFloor) / PeriodicityRange, 0.0, 1.0);
    const double strikes = std::clamp((pulse.sharpness - SharpnessFloor) / SharpnessRange, 0.0, 1.0);
    return repeats * strikes;
}

// aubio's tracker now and then reports only every second beat for a while, or an extra beat
// between two; at the song's own period the grid gets the missing beats back and loses the extra.
std::vector<double> regularBeats(const std::vector<double>& beats, double period)
{
    std::vector<double> out;
    for (double b : beats) {
        if (out.empty()) {
            out.push_back(b);
            continue;
        }
        const double d = b - out.back();
        if (d < 0.6 * period)
            continue;
        const double k = std::round(d / period);
        if (k >= 2 && k <= 8 && std::abs(d - k * period) <= 0.15 * period * k)
            for (int j = 1; j < int(k); ++j)
                out.push_back(out.back() + d / k);
        out.push_back(b);
    }
    return out;
}

// aubio's tracker follows a tempo change a few beats late, and the beats it fills in by the
// period land off the attacks: each beat moves to the strongest onset near it, when there is a
// clearly stronger one.
std::vector<double> snappedToOnsets(const AudioFeatures& f, std::vector<double> beats)
{
    const double radius = 3 * f.hopSeconds;
    for (size_t i = 0; i < beats.size(); ++i) {
        const double here = onsetAt(f, beats[i], radius);
        size_t best = stepAt(f, beats[i]);
        for (size_t k = stepAt(f, beats[i] - SnapSeconds), end = stepAt(f, beats[i] + SnapSeconds); k <= end;
             ++k)
            if (f.onset[k] > f.onset[best])
                best = k;
        const double t = double(best) * f.hopSeconds;
        const bool inOrder =
            (i == 0 || t > beats[i - 1] + 0.1) && (i + 1 == beats.size() || t < beats[i + 1] - 0.1);
        if (f.onset[best] > SnapShare * here && inOrder)
            beats[i] = t;
    }
    return beats;
}

std::vector<MelodyNote> melodyNotes(const AudioFeatures& f, const std::vector<double>& grid, double seconds)
{
    // Runs of steps that hold one key, bridging a few steps where the pitch drops out.
    struct Run {
        double start, end;
        int key;
        double level;
    };
    std::vector<Run> runs;
    int key = 0, gap = 0;
    size_t from = 0;
    auto close = [&](size_t to) {
        const double start = double(from) * f.hopSeconds, end = double(to) * f.hopSeconds;
        if (key > 0 && end - start >= 0.1)
            runs.push_back({start, end, key, meanOf(f.level, f, start, end)});
    };
    for (size_t i = 0; i < f.pitch.size(); ++i) {
        const int k = f.pitch[i] > 0 ? int(std::lround(f.pitch[i])) : 0;
        if (k == key && k > 0) {
            gap = 0;
            continue;
        }
        if (k == 0 && key > 0 && ++gap <= 3)
            continue;
        close(i - size_t(gap));
        key = k, from = i, gap = 0;
    }
    close(f.pitch.size());

    auto snap = [&](double t) {
        auto it = std::lower_bound(grid.begin(), grid.end(), t);
        if (it == grid.end())
            return grid.back();
        if (it != grid.begin() && t - *(it - 1) < *it - t)
            --it;
        return *it;
    };
    std::vector<MelodyNote> notes;
    if (grid.empty())
        return notes;
    for (const Run& r : runs) {
        MelodyNote n;
        n.start = snap(r.start);
        n.end = std::min(seconds, std::max(snap(r.end), n.start + 0.1));
        n.key = r.key;
        while (n.key < LowestKey)
            n.key += 12;
        while (n.key > HighestKey)
            n.key -= 12;
        n.velocity = int(std::clamp(50 + (r.level + 40) * 2, 40.0, 120.0));
        if (!notes.empty() && notes.back().start == n.start) {
            if (notes.back().end - notes.back().start < n.end - n.start)
                notes.back() = n;
            continue;
        }
        if (!notes.empty())
            notes.back().end = std::min(notes.back().end, n.start);
        notes.push_back(n);
    }
    return notes;
}

std::vector<double> cameraMarkers(const AudioFeatures& f, const std::vector<double>& beats, size_t firstBeat)
{
    std::vector<double> bars;
    for (size_t i = firstBeat; i + BarBeats < beats.size(); i += BarBeats)
        bars.push_back(beats[i]);
    const int n = int(bars.size()) - 1;
    if (n < CameraMinBars * 2)
        return {};
    const size_t count = size_t(n);
    std::vector<double> level(count), density(count);
    for (int k = 0; k < n; ++k) {
        level[size_t(k)] = meanOf(f.level, f, bars[size_t(k)], bars[size_t(k) + 1]);
        density[size_t(k)] = meanOf(f.onset, f, bars[size_t(k)], bars[size_t(k) + 1]);
    }
    const int w = 4;
    std::vector<double> novelty(count, 0);
    for (int k = w; k + w <= n; ++k) {
        double la = 0, lb = 0, da = 0, db = 0;
        for (int j = 0; j < w; ++j) {
            lb += level[size_t(k - 1 - j)], la += level[size_t(k + j)];
            db += density[size_t(k - 1 - j)], da += density[size_t(k + j)];
        }
        const double loud = std::abs(la - lb) / w;
        const double busy = db > 0 && da > 0 ? 10 * std::abs(std::log10(da / db)) : 0;
        novelty[size_t(k)] = loud + busy;
    }
    std::vector<int> chosen;
    auto farFromChosen = [&](int k) {
        for (int c : chosen)
            if (std::abs(c - k) < CameraMinBars)
                return false;
        return k >= CameraMinBars / 2;
    };
    std::vector<int> order(count);
    for (int k = 0; k < n; ++k)
        order[size_t(k)] = k;
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return novelty[size_t(a)] > novelty[size_t(b)]; });
    for (int k : order)
        if (novelty[size_t(k)] >= CameraNovelty && farFromChosen(k))
            chosen.push_back(k);
    // A long section still turns the camera now and then, at its most changing bar.
    for (bool added = true; added;) {
        added = false;
        std::sort(chosen.begin(), chosen.end());
        int previous = 0;
        std::vector<int> bounds = chosen;
        bounds.push_back(n);
        for (int next : bounds) {
            if (next - previous > CameraMaxBars) {
                int best = -1;
                for (int k = previous + CameraMinBars; k <= next - CameraMinBars || (next == n && k < n); ++k)
                    if (farFromChosen(k) && (best < 0 || novelty[size_t(k)] > novelty[size_t(best)]))
                        best = k;
                if (best >= 0 && (next != n || n - best >= 2)) {
                    chosen.push_back(best);
                    added = true;
                    break;
                }
            }
            previous = next;
        }
    }
    std::sort(chosen.begin(), chosen.end());
    std::vector<double> times;
    for (int k : chosen)
        times.push_back(bars[size_t(k)]);
    return times;
}

} // namespace

ChartPlan PlanChart(const AudioFeatures& f, double seconds)
{
    ChartPlan plan;
    if (seconds < MinimumSongSeconds) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "the song is too short for a course: %.1f s long, a course needs %.0f s", seconds,
                      MinimumSongSeconds);
        plan.errorKind = AudioChartError::TooShort;
        plan.error = text;
        return plan;
    }
    std::vector<double> intervals;
    for (size_t i = 1; i < f.beats.size(); ++i)
        intervals.push_back(f.beats[i] - f.beats[i - 1]);
    const double period = median(intervals);
    plan.confidence = f.beats.size() >= 8 && period > 0 ? beatConfidence(f) : 0;
    if (plan.confidence < MinimumConfidence) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "no steady beat was found (confidence %.2f, at least %.2f is needed): speech and "
                      "free-flowing music make no fair course",
                      plan.confidence, MinimumConfidence);
        plan.errorKind = AudioChartError::NoSteadyBeat;
        plan.error = text;
        return plan;
    }
    double sum = 0;
    int steady = 0;
    for (double d : intervals)
        if (std::abs(d - period) <= SteadyShare * period)
            sum += d, ++steady;
    plan.tempo = 60.0 / (sum / steady);
    plan.beats = snappedToOnsets(f, regularBeats(f.beats, 60.0 / plan.tempo));
    const std::vector<double>& beats = plan.beats;

    // The landing grid: every beat, or every other one when beats come fast, on the side whose
    // onsets are stronger around it (the drums may turn the count round after a break).
    const bool everyOther = period < FastPeriod;
    const double radius = 3 * f.hopSeconds;
    std::vector<double> beatStrength(beats.size());
    for (size_t i = 0; i < beats.size(); ++i)
        beatStrength[i] = onsetAt(f, beats[i], radius);
    // The side changes only where the other one is clearly stronger, so a few weak beats (or the
    // song's last) never break the stride.
    std::vector<bool> onGrid(beats.size(), true);
    if (everyOther) {
        auto sideMeans = [&](size_t from, size_t to, double mean[2]) {
            double sum[2] = {0, 0};
            int count[2] = {0, 0};
            for (size_t j = from; j < to; ++j)
                sum[j % 2] += beatStrength[j], ++count[j % 2];
            for (int k = 0; k < 2; ++k)
                mean[k] = count[k] ? sum[k] / count[k] : 0;
        };
        double mean[2];
        sideMeans(0, beats.size(), mean);
        size_t side = mean[1] > mean[0] ? 1 : 0;
        for (size_t i = 0; i < beats.size(); ++i) {
            sideMeans(i >= PhaseWindow ? i - PhaseWindow : 0, std::min(beats.size(), i + PhaseWindow + 1),
                      mean);
            if (mean[1 - side] > SideChange * mean[side])
                side = 1 - side;
            onGrid[i] = i % 2 == side;
        }
    }
    struct Candidate {
        double t, strength;
        bool sound;
        bool kept = false;
    };
    std::vector<Candidate> candidates;
    size_t firstBeat = beats.size();
    for (size_t i = 0; i < beats.size(); ++i) {
        const double t = beats[i];
        if (t < LeadInSeconds || t > seconds - 0.2)
            continue;
        firstBeat = std::min(firstBeat, i);
        if (!onGrid[i])
            continue;
        candidates.push_back({t, beatStrength[i], meanOf(f.level, f, t - 0.05, t + 0.1) >= SilentDb});
    }
    std::vector<double> strengths;
    for (const Candidate& c : candidates)
        if (c.sound)
            strengths.push_back(c.strength);
    const double typical = median(strengths);
    for (Candidate& c : candidates)
        c.kept = c.sound && c.strength >= WeakShare * typical;

    plan.melody = melodyNotes(
        f,
        [&] {
            std::vector<double> grid;
            for (size_t i = 0; i < beats.size(); ++i) {
                grid.push_back(beats[i]);
                if (i + 1 < beats.size())
                    grid.push_back((beats[i] + beats[i + 1]) / 2);
            }
            return grid;
        }(),
        seconds);

    // A landing that starts a note held longer than a beat (and long enough for a hold tile)
    // rides it, unless the beats under the note are struck as hard as anywhere: then the player
    // hears the beat more than the note, and the landings under it stay.
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!candidates[i].kept)
            continue;
        const double t = candidates[i].t;
        for (const MelodyNote& n : plan.melody) {
            if (std::abs(n.start - t) > 0.06)
                continue;
            const double held = std::min(n.end - n.start, 4 * period * (everyOther ? 2 : 1));
            if (held < std::max(1.75 * period, HoldGapSeconds + 0.05))
                break;
            size_t end = i + 1;
            double under = 0;
            while (end < candidates.size() && candidates[end].t < t + held - 0.25 * period)
                under += candidates[end++].strength;
            if (end > i + 1 && under / double(end - i - 1) < HeldBeatShare * typical)
                for (size_t j = i + 1; j < end; ++j)
                    candidates[j].kept = false;
            break;
        }
    }
    // Weak beats in a long stretch of sound come back, strongest first, so the course never
    // goes empty while the music plays.
    for (bool added = true; added;) {
        added = false;
        double previous = LeadInSeconds - MinimumGapSeconds;
        size_t from = 0;
        for (size_t i = 0; i <= candidates.size(); ++i) {
            if (i < candidates.size() && !candidates[i].kept)
                continue;
            const double next = i < candidates.size() ? candidates[i].t : seconds;
            if (next - previous > LongestEmptyGap) {
                Candidate* best = nullptr;
                for (size_t j = from; j < i; ++j) {
                    Candidate& c = candidates[j];
                    if (c.sound && c.t > previous + 1.0 && c.t < next - 1.0 &&
                        (!best || c.strength > best->strength))
                        best = &c;
                }
                if (best && best->strength > 0)
                    best->kept = added = true;
            }
            previous = next;
            from = i + 1;
        }
    }
    plan.landings.push_back(0);
    for (const Candidate& c : candidates) {
        if (!c.kept)
            continue;
        if (plan.landings.size() > 1 && c.t - plan.landings.back() < MinimumGapSeconds)
            continue;
        plan.landings.push_back(c.t);
    }
    for (size_t i = 2; i < plan.landings.size(); ++i)
        plan.holds += plan.landings[i] - plan.landings[i - 1] >= HoldGapSeconds;
    if (int(plan.landings.size()) < MinimumLandings) {
        plan.errorKind = AudioChartError::TooShort;
        plan.error = "the song is too short for a course: " + std::to_string(plan.landings.size()) +
                     " landings found, a course needs at least " + std::to_string(MinimumLandings);
        return plan;
    }
    plan.cameraMarkers = cameraMarkers(f, beats, firstBeat);

    // Every note of the chart starts on the beat grid, so a melody note either meets a marker
    // exactly or stands well clear of it.
    std::vector<MelodyNote> kept;
    for (const MelodyNote& n : plan.melody) {
        bool clash = false;
        for (const std::vector<double>* marks : {&plan.landings, &plan.cameraMarkers})
            for (double m : *marks)
                clash = clash || (n.start != m && std::abs(n.start - m) < 0.06);
        if (!clash)
            kept.push_back(n);
    }
    plan.melody = std::move(kept);
    plan.ok = true;
    return plan;
}

} // namespace Charting
