// Note: one sounding key of a chart beat.
#pragma once

#include "Library/MidiEvent.h"

namespace Library {

class Note {
public:
    int Number = 0; // MIDI key number 0..127; 45 and 39 are the course's markers
    int Velocity = 0;
    bool HideNote = false; // velocity 0
    double TimeOff = 0;    // not filled by the chart builder
    MidiTrackType TrackType = MidiTrackType::HandLeft;
};

} // namespace Library
