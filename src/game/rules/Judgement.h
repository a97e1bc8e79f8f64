// Judgement: how a landing is judged by how far in time its tap (or, at the end of a hold, its
// release) came from its beat. The same distance early or late always gives the same judgement.
#pragma once

#include <vector>

namespace judgement {

enum class Grade { Perfect, Good, Miss };

// Half-widths of the windows in ms: within `perfectMs` on the beat, within `goodMs` a lesser
// landing that keeps the run, beyond that a miss.
struct Windows {
    double perfectMs;
    double goodMs;
};

// A tap that hops. The lesser window reaches as far as a person's spread of timing needs (a
// player with a spread of 35 ms should mostly finish a song of a few hundred landings), and no
// farther than the tile under the piece carries it late.
inline constexpr Windows Tap{30, 110};
// The release at the end of a hold: letting go is less precise than pressing, so its windows are
// half as wide again (the hop itself always leaves on the beat).
inline constexpr Windows Release{45, 150};

// The error as judged: rounded to a tenth of a millisecond, half away from zero, so an error early
// and the same error late fall on the same side of a window's edge whatever the clock's rounding.
double RoundedMs(double errorMs);
Grade Judge(double errorMs, const Windows& windows);
// The grade's language key ("judgement_perfect", "judgement_good", "judgement_miss").
const char* GradeKey(Grade grade);

// The judgements of a run: counts per grade and the timing errors of the landings that kept it.
struct Tally {
    int perfect = 0;
    int good = 0;
    int miss = 0;
    std::vector<double> errorsMs;

    // A miss's error only says which side it fell on; it is not one of the errors kept.
    void Add(Grade grade, double errorMs);
    int judged() const { return perfect + good + miss; }
    // Percent: a perfect landing counts whole, a good one half, a miss nothing; 100 before any.
    double accuracyPercent() const;
    double meanMs() const;
    double spreadMs() const; // standard deviation
};
} // namespace judgement
