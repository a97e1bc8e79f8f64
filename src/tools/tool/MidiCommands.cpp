// midi-dump and chart: a MIDI file's tracks and events, and the note chart built from it. Both
// stream their JSON, since a large file has millions of events.
#include "Library/MidiParser.h"
#include "tools/tool/Commands.h"
#include "tools/tool/JsonStream.h"

namespace tool {

// Two commands that read one MIDI file, print it as a single JSON object and return 0. Both take
// their arguments and call Done before touching the file, so a mistyped option fails before any
// reading. The first prints the raw events track by track; the second prints the beats and notes
// that MidiParser built. The JSON is put together from literal fragments, so the brackets opened
// before a loop must be closed by the fragment after it.
int MidiDump(Options& options)
{
    std::string path = options.Positional("FILE");
    options.Done();
    Library::MidiFile file(ReadFileBytes(path));
    JsonStream out;
    out.raw("{\"Format\":").number((long long)file.Format);
    out.raw(",\"TicksPerQuarterNote\":").number((long long)file.TicksPerQuarterNote);
    out.raw(",\"TracksCount\":").number((long long)file.TracksCount);
    out.raw(",\"Tracks\":[");
    for (size_t t = 0; t < file.Tracks.size(); ++t) {
        const Library::MidiTrack& track = file.Tracks[t];
        // The comma belongs to the opening fragment of every element but the first, so two tracks
        // give [{..},{..}] and none gives []. The inner loops do the same.
        out.raw(t ? ",{\"Index\":" : "{\"Index\":").number((long long)track.Index).raw(",\"MidiEvents\":[");
        for (size_t i = 0; i < track.MidiEvents.size(); ++i) {
            const Library::MidiEvent& e = track.MidiEvents[i];
            out.raw(i ? ",{\"CurrentTime\":" : "{\"CurrentTime\":").number((long long)e.CurrentTime);
            out.raw(",\"Time\":").number((long long)e.Time);
            out.raw(",\"Type\":").number((long long)e.Type);
            out.raw(",\"Arg1\":").number((long long)e.Arg1);
            out.raw(",\"Arg2\":").number((long long)e.Arg2);
            out.raw(",\"Arg3\":").number((long long)e.Arg3).raw("}");
        }
        out.raw("],\"TextEvents\":[");
        for (size_t i = 0; i < track.TextEvents.size(); ++i) {
            const Library::TextEvent& e = track.TextEvents[i];
            out.raw(i ? ",{\"CurrentTime\":" : "{\"CurrentTime\":").number((long long)e.CurrentTime);
            out.raw(",\"Time\":").number((long long)e.Time);
            out.raw(",\"Type\":").number((long long)e.Type);
            // Value is a string from the file, so it goes through text() and not raw(), which this
            // code keeps for ready-made JSON fragments.
            out.raw(",\"Value\":").text(e.Value).raw("}");
        }
        out.raw("]}");
    }
    out.raw("]}\n");
    return 0;
}

int Chart(Options& options)
{
    // Taking the flag also removes it from the arguments; left there, it would make Done throw.
    bool encrypted = options.Flag("--encrypted");
    std::string path = options.Positional("FILE");
    options.Done();
    Library::MidiParser parser(ReadMidiBytes(path, encrypted));
    JsonStream out;
    out.raw("{\"TempoBPM\":").number((long long)parser.TempoBPM).raw(",\"Beats\":[");
    for (size_t b = 0; b < parser.Beats.size(); ++b) {
        const Library::BeatRef beat = parser.Beats[b];
        out.raw(b ? ",{\"IndexNote\":" : "{\"IndexNote\":").number((long long)beat.IndexNote);
        // CurrentTime is in milliseconds: the charting tests divide it by 1000 to get seconds.
        out.raw(",\"CurrentTime\":").number(beat.CurrentTime).raw(",\"Notes\":[");
        for (size_t n = 0; n < beat.Notes.size(); ++n) {
            const Library::Note& note = beat.Notes[n];
            out.raw(n ? ",{\"Number\":" : "{\"Number\":").number((long long)note.Number);
            out.raw(",\"Velocity\":").number((long long)note.Velocity);
            out.raw(",\"TrackType\":").number((long long)note.TrackType).raw("}");
        }
        out.raw("]}");
    }
    out.raw("]}\n");
    return 0;
}

} // namespace tool
