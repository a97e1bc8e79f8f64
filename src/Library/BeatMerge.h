// BeatMerge: folds the beats of every note track into the chart in O(beats × log tracks), giving
// exactly the list that folding merge2Track over the tracks one by one gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Library {

constexpr uint32_t EndOfChain = UINT32_MAX;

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
// than there are track beats; returns the number of chart beats.
size_t mergeTrackBeats(TrackBeat* beats, const std::vector<uint32_t>& trackStarts, double msPerTick,
                       int32_t* ticks, uint32_t* heads);

} // namespace Library
