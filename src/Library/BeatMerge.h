// BeatMerge: folds the beats of every note track into the chart in O(beats × log tracks), giving
// exactly the list that folding merge2Track over the tracks one by one gives.
#pragma once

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

// A beat of the chart: the first track beat of its chain, whose tick it has.
struct MergedBeat {
    int32_t tick;
    uint32_t head;
};

// beats holds the tracks' beats back to back, track k at [trackStarts[k], trackStarts[k + 1]),
// and one closing entry; merging links their chains. The result is in chart order.
std::vector<MergedBeat> mergeTrackBeats(std::vector<TrackBeat>& beats,
                                        const std::vector<uint32_t>& trackStarts, double msPerTick);

} // namespace Library
