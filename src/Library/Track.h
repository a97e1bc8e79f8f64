// Track: one note track of the chart, its notes grouped into beats.
#pragma once

#include "Library/Beat.h"

#include <string>
#include <vector>

namespace Library {

class Track {
public:
    std::string Name; // not filled by the chart builder
    MidiTrackType TrackType = MidiTrackType::HandLeft;
    int Channel = 0; // not filled by the chart builder
    std::vector<Beat> Beats;
};

} // namespace Library
