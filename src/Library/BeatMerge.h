// BeatMerge: folds the beats of every note track into the chart in O(beats × log tracks), giving
// exactly the list that folding merge2Track over the tracks one by one gives.
#pragma once

#include "Library/MidiEvent.h"

#include <cstdint>
#include <vector>

namespace Library {

constexpr uint32_t EndOfChain = UINT32_MAX;

// A beat of one track: its time, its notes (a run of the caller's note records) and the link to
// the beats merged into it, whose notes follow its own.
struct TrackBeat {
    double time;
    uint32_t firstNote;
    uint32_t noteCount;
    uint32_t next;
    MidiTrackType hand;
};

// A beat of the chart: its time and the first track beat of its chain.
struct MergedBeat {
    double time;
    uint32_t head;
};

// beats holds the tracks' beats back to back, track k at [trackStarts[k], trackStarts[k + 1]);
// merging links their chains. The result is in chart order.
std::vector<MergedBeat> mergeTrackBeats(std::vector<TrackBeat>& beats,
                                        const std::vector<uint32_t>& trackStarts);

} // namespace Library
