// Fuzz target: any bytes given to the MIDI reader and the chart builder end in a chart or in one
// of the reader's two errors; anything else (a crash, another exception, a sanitizer report) is a bug.
#include "Library/MidiParser.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    try {
        Library::MidiFile file(bytes);
        Library::MidiParser parser(bytes);
        // The chart is time-ordered and numbered, whatever the input.
        for (size_t i = 0; i < parser.Beats.size(); ++i) {
            if (parser.Beats[i].IndexNote != int(i) || parser.Beats[i].Notes.empty())
                __builtin_trap();
        }
        if (size < 4096) {
            std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
            Library::MidiFile fromStream(stream);
            if (fromStream.Tracks.size() != file.Tracks.size())
                __builtin_trap();
        }
    } catch (const Library::MidiFormatError&) {
    } catch (const Library::MidiOutOfRangeError&) {
    }
    return 0;
}
