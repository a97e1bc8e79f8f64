// Fuzz target: any bytes given to the MIDI reader and the chart builder end in a chart or in one
// of the reader's two errors; anything else (a crash, another exception, a sanitizer report) is a
// bug. The chart read straight from the bytes must equal the step-by-step fold over the tracks.
#include "Library/MidiParser.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>

namespace {

bool sameChart(const Library::BeatList& chart, const std::vector<Library::Beat>& folded)
{
    if (chart.size() != folded.size())
        return false;
    for (size_t i = 0; i < folded.size(); ++i) {
        const Library::BeatRef b = chart[i];
        if (b.IndexNote != int(i) || b.Notes.empty() || b.CurrentTime != folded[i].CurrentTime ||
            b.Notes.size() != folded[i].Notes.size())
            return false;
        for (size_t n = 0; n < b.Notes.size(); ++n) {
            const Library::Note a = b.Notes[n];
            const Library::Note& e = folded[i].Notes[n];
            if (a.Number != e.Number || a.Velocity != e.Velocity || a.TrackType != e.TrackType)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    std::optional<Library::MidiFile> file;
    try {
        file.emplace(bytes);
    } catch (const Library::MidiFormatError&) {
    } catch (const Library::MidiOutOfRangeError&) {
    }
    if (!file) {
        // The chart path refuses exactly what the reader refuses.
        try {
            Library::MidiParser parser(bytes);
            __builtin_trap();
        } catch (const Library::MidiFormatError&) {
        } catch (const Library::MidiOutOfRangeError&) {
        }
        return 0;
    }
    Library::MidiParser parser(bytes);
    std::vector<Library::Track> tracks =
        Library::MidiParser::getTracks(*file, Library::MidiParser::getTempo(*file));
    if (!sameChart(parser.Beats, Library::MidiParser::mergeTracks(tracks)))
        __builtin_trap();
    if (size < 4096) {
        std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
        Library::MidiFile fromStream(stream);
        if (fromStream.Tracks.size() != file->Tracks.size())
            __builtin_trap();
    }
    return 0;
}
