// Beat: the notes that sound together at one moment of the chart.
#pragma once

#include "Library/Note.h"

#include <vector>

namespace Library {

class Beat {
public:
    int IndexNote = 0; // position in the merged chart, from 0
    std::vector<Note> Notes;
    double CurrentTime = 0; // milliseconds from the start of the song
};

} // namespace Library
