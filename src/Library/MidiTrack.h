// MidiTrack: the events of one track chunk, in file order.
#pragma once

#include "Library/MidiEvent.h"

#include <vector>

namespace Library {

class MidiTrack {
public:
    int Index = 0;
    MidiTrackType TrackType =
        MidiTrackType::HandLeft; // the reader leaves it; the chart builder assigns hands
    int Channel = 0;             // likewise filled by the chart builder only
    std::vector<MidiEvent> MidiEvents;
    std::vector<TextEvent> TextEvents;
};

} // namespace Library
