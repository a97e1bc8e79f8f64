// BeatMerge: folds the beats of every note track into the chart in O(beats × log tracks), giving
// exactly the list that folding merge2Track over the tracks one by one gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Library {

constexpr uint32_t EndOfChain = UINT32_MAX;

// The chart compares two notes' times, milliseconds per tick × tick each, against a window (15 ms
// within a track, 50 ms between tracks). Those times are rounded doubles, yet their difference
// differs from milliseconds per tick × the ticks' difference by far less than a tick: so the
// ticks' difference alone decides the comparison, with the doubles needed only for the tick or two
// around the window's length in ticks, where rounding may tip it either way.
struct TickWindow {
    // Two ticks at most this far apart surely give times less than the window apart.
    int64_t surelyWithin;
    // Two ticks at least this far apart surely give times more than the window apart.
    int64_t surelyBeyond;

    TickWindow(double msPerTick, double windowMs);
    // Whether two ticks this far apart (either way) are surely within the window.
    bool within(int64_t ticksApart) const
    {
        return uint64_t(ticksApart + surelyWithin) <= uint64_t(2 * surelyWithin);
    }
    // Whether the times of two ticks this far apart (either way) must decide. One comparison
    // each, so that the test costs no branch but the one taken for the rare uncertain distance.
    bool uncertain(int64_t ticksApart) const
    {
        return uncertainAhead(ticksApart < 0 ? -ticksApart : ticksApart);
    }
    // The same for a later tick this far ahead of an earlier one.
    bool uncertainAhead(int64_t ticksAhead) const
    {
        return uint64_t(ticksAhead - surelyWithin - 1) < uint64_t(surelyBeyond - surelyWithin - 1);
    }
};

// A beat of one track: its tick (its time is milliseconds per tick × tick, computed alike
// everywhere), where its notes start among the caller's note records (they run to the next beat's
// start), and the link to the beats merged into it, whose notes follow its own.
struct TrackBeat {
    int32_t tick;
    uint32_t firstNote;
    uint32_t next;
};

// beats holds the tracks' beats back to back, track k at [trackStarts[k], trackStarts[k + 1]),
// and two closing entries; merging sets their chain links. The chart goes, in its order, into ticks (each
// beat's tick) and heads (the first track beat of its chain), which have room for two more entries
// than there are track beats; returns the number of chart beats. The fold's lists between two
// merges are taken from scratch.
struct ChartScratch;
size_t mergeTrackBeats(TrackBeat* beats, const std::vector<uint32_t>& trackStarts, double msPerTick,
                       int32_t* ticks, uint32_t* heads, ChartScratch& scratch);

} // namespace Library
