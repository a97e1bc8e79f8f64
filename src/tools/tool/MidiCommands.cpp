// midi-dump and chart: a MIDI file's tracks and events, and the note chart built from it.
#include "Library/MidiParser.h"
#include "tools/tool/Commands.h"

namespace tool {
namespace {

using platform::JSONNode;

JSONNode dumpTrack(const Library::MidiTrack &track) {
    JSONNode node = JSONNode::NewObject();
    node.Add("Index", JSONNode(track.Index));
    JSONNode events = JSONNode::NewArray();
    for (const Library::MidiEvent &e : track.MidiEvents) {
        JSONNode event = JSONNode::NewObject();
        event.Add("CurrentTime", JSONNode(e.CurrentTime));
        event.Add("Time", JSONNode(e.Time));
        event.Add("Type", JSONNode(int(e.Type)));
        event.Add("Arg1", JSONNode(int(e.Arg1)));
        event.Add("Arg2", JSONNode(int(e.Arg2)));
        event.Add("Arg3", JSONNode(int(e.Arg3)));
        events.Add(event);
    }
    node.Add("MidiEvents", events);
    JSONNode texts = JSONNode::NewArray();
    for (const Library::TextEvent &t : track.TextEvents) {
        JSONNode text = JSONNode::NewObject();
        text.Add("CurrentTime", JSONNode(t.CurrentTime));
        text.Add("Time", JSONNode(t.Time));
        text.Add("Type", JSONNode(int(t.Type)));
        text.Add("Value", JSONNode(t.Value));
        texts.Add(text);
    }
    node.Add("TextEvents", texts);
    return node;
}

} // namespace

int MidiDump(Options &options) {
    std::string path = options.Positional("FILE");
    options.Done();
    Library::MidiFile file(ReadFileBytes(path));
    JSONNode out = JSONNode::NewObject();
    out.Add("Format", JSONNode(file.Format));
    out.Add("TicksPerQuarterNote", JSONNode(file.TicksPerQuarterNote));
    out.Add("TracksCount", JSONNode(file.TracksCount));
    JSONNode tracks = JSONNode::NewArray();
    for (const Library::MidiTrack &track : file.Tracks)
        tracks.Add(dumpTrack(track));
    out.Add("Tracks", tracks);
    PrintJson(out);
    return 0;
}

int Chart(Options &options) {
    bool encrypted = options.Flag("--encrypted");
    std::string path = options.Positional("FILE");
    options.Done();
    Library::MidiParser parser(ReadMidiBytes(path, encrypted));
    JSONNode out = JSONNode::NewObject();
    out.Add("TempoBPM", JSONNode(parser.TempoBPM));
    JSONNode beats = JSONNode::NewArray();
    for (const Library::Beat &b : parser.Beats) {
        JSONNode beat = JSONNode::NewObject();
        beat.Add("IndexNote", JSONNode(b.IndexNote));
        beat.Add("CurrentTime", JSONNode(b.CurrentTime));
        JSONNode notes = JSONNode::NewArray();
        for (const Library::Note &n : b.Notes) {
            JSONNode note = JSONNode::NewObject();
            note.Add("Number", JSONNode(n.Number));
            note.Add("Velocity", JSONNode(n.Velocity));
            note.Add("TrackType", JSONNode(int(n.TrackType)));
            notes.Add(note);
        }
        beat.Add("Notes", notes);
        beats.Add(beat);
    }
    out.Add("Beats", beats);
    PrintJson(out);
    return 0;
}

} // namespace tool
