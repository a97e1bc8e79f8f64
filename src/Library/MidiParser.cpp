// MidiParser: one tempo for the whole song, note-ons grouped into beats per track (less than 15 ms
// apart is one beat), then all tracks folded into one time-ordered list (within 50 ms is one beat).
// The constructors read the bytes straight into note-ons and merge the tracks' beats as BeatMerge
// does; getTracks and mergeTracks are the same rules step by step, which the tests hold them to.
#include "Library/MidiParser.h"

#include "Library/BeatMerge.h"
#include "Library/ChartScratch.h"
#include "Library/Crypto.h"
#include "Library/TrackScanner.h"

#include <cmath>
#include <cstdint>
#include <istream>
#include <limits>
#include <memory>
#include <utility>

namespace Library {
namespace {

constexpr double ChordWindowMs = 15;
constexpr double MergeWindowMs = 50;

struct NoteTrack {
    const MidiTrack* source;
    MidiTrackType hand;
};

// One note track plays the right hand, two play left then right, and three or more all keep the left.
MidiTrackType handOf(size_t index, size_t noteTracks)
{
    if (noteTracks == 1 || (noteTracks == 2 && index == 1))
        return MidiTrackType::HandRight;
    return MidiTrackType::HandLeft;
}

// The tracks that hold a note-on, with their hands.
std::vector<NoteTrack> findNoteTracks(const MidiFile& file)
{
    std::vector<NoteTrack> noteTracks;
    for (const MidiTrack& track : file.Tracks)
        for (const MidiEvent& e : track.MidiEvents)
            if (e.Type == uint8_t(MidiEventType::NoteOn)) {
                noteTracks.push_back({&track, MidiTrackType::HandLeft});
                break;
            }
    for (size_t k = 0; k < noteTracks.size(); ++k)
        noteTracks[k].hand = handOf(k, noteTracks.size());
    return noteTracks;
}

double millisecondsPerTick(int ticksPerQuarterNote, int tempoBPM)
{
    const int microsecondsPerQuarter = tempoBPM == 0 ? 0 : 60000000 / tempoBPM;
    // A division of 0 ticks has no time scale at all; like a missing tempo it puts every note at
    // 0 ms instead of filling the chart with infinities.
    if (ticksPerQuarterNote == 0)
        return 0.0;
    return double(microsecondsPerQuarter) / 1000 / ticksPerQuarterNote;
}

Note makeNote(const MidiEvent& e, MidiTrackType hand)
{
    Note note;
    note.Number = e.Arg2;
    note.Velocity = e.Arg3;
    note.HideNote = e.Arg3 == 0;
    note.TrackType = hand;
    return note;
}

} // namespace

// What the chart needs of a file: the tempo, the division and every note-on of the note tracks,
// track by track, as its key and velocity, grouped into its track's beats. The tempo is the first
// one in file order, so once it is known it is final: when it is known before the first note-on
// (the usual tempo track), every note is grouped into its track's beats as it is read; otherwise
// each note is kept as a beat of its own and they are grouped once the whole file is read.
// The arrays are sized once for the most notes the data can hold and are written only as far as
// notes are read, so the pages past the end are never touched.
struct MidiParser::NoteOns {
    // A note's key number in the low byte and its velocity in the high one, stored as one word.
    using Key = uint16_t;
    int tempoBPM = 0;
    bool tempoFound = false;
    int ticksPerQuarterNote = 0;
    Key* keys = nullptr;
    TrackBeat* beats = nullptr;      // every track's beats back to back; merging links them
    std::vector<uint32_t> trackEnds; // note track k holds notes [trackEnds[k-1], trackEnds[k])
    std::vector<uint32_t> trackStarts{0};
    bool grouped = false; // the notes were grouped into beats as they were read
    double msPerTick = 0;
    uint32_t notes = 0;
    uint32_t beatCount = 0;

    // Where the next note and beat go while the file is read, kept apart from the rest so that the
    // compiler can hold it in registers: nothing else points at it.
    struct Writer {
        Key* keys = nullptr;
        TrackBeat* beats = nullptr;
        double msPerTick = 0;
        // A note this many ticks or more after the previous one opens a beat, fewer stays in its
        // beat, but where window says that their times must decide.
        int64_t surelyOpens = 0;
        TickWindow window{0, ChordWindowMs};
        // Tick of the track's previous note-on; at a track's start so long ago that its first
        // note-on surely opens a beat.
        static constexpr int64_t LongAgo = std::numeric_limits<int64_t>::min() / 4;
        int64_t previous = LongAgo;
        uint32_t notes = 0;
        uint32_t beatCount = 0;
        bool started = false; // a note-on has been read

        // An event that is a note-on when on is set. Each event writes its slots whether it is a
        // note-on or not and only a note-on moves on, which spares a branch no predictor can guess.
        // The chain links of the beats are left to the merge.
        [[gnu::always_inline]] void add(NoteOns& to, int tick, uint8_t number, uint8_t velocity, bool on)
        {
            if (!started) [[unlikely]] {
                if (!on)
                    return;
                start(to);
            }
            keys[notes] = Key(number | velocity << 8);
            const int64_t apart = int64_t(tick) - previous;
            bool opensBeat = apart >= surelyOpens;
            if (on & window.uncertainAhead(apart)) [[unlikely]]
                opensBeat = msPerTick * tick - msPerTick * double(previous) >= ChordWindowMs;
            const bool opens = on & opensBeat;
            beats[beatCount].tick = tick;
            beats[beatCount].firstNote = notes;
            beatCount += opens;
            previous = on ? tick : previous;
            notes += on;
        }
        [[gnu::noinline]] void start(NoteOns& to)
        {
            to.start();
            started = true;
            msPerTick = to.msPerTick;
            if (to.grouped) {
                window = TickWindow(msPerTick, ChordWindowMs);
                surelyOpens = window.surelyBeyond;
            } else {
                // Until the tempo is known every note is a beat of its own: no distance is uncertain.
                window.surelyWithin = 0;
                window.surelyBeyond = 1;
                surelyOpens = std::numeric_limits<int64_t>::min();
            }
        }
        // Closes a track: a note track when it added notes.
        [[gnu::always_inline]] void endTrack(NoteOns& to, uint32_t notesBefore)
        {
            previous = LongAgo;
            if (notes == notesBefore)
                return;
            to.trackEnds.push_back(notes);
            to.trackStarts.push_back(beatCount);
        }
    };

    // Room for maxNotes notes and one slot that an event which is no note-on may write; the
    // beats also get their two closing entries.
    Writer reserve(ChartScratch& scratch, size_t maxNotes)
    {
        keys = scratch.keys.take(maxNotes + 1);
        beats = scratch.beats.take(maxNotes + 2);
        Writer w;
        w.keys = keys;
        w.beats = beats;
        return w;
    }
    // At the first note-on: whether notes are grouped as they come.
    void start()
    {
        grouped = tempoFound;
        msPerTick = millisecondsPerTick(ticksPerQuarterNote, tempoBPM);
    }
    void finish(const Writer& w)
    {
        notes = w.notes;
        beatCount = w.beatCount;
    }
};

namespace {

// Keeps the first tempo at delta time 0; text bytes are skipped unread.
struct TempoSink {
    scan::Data data;
    MidiParser::NoteOns& out;
    void meta(int, int delta, uint8_t metaType, uint8_t data1, uint8_t)
    {
        if (metaType == uint8_t(MetaEventType::Tempo) && delta == 0 && !out.tempoFound) {
            out.tempoFound = true;
            out.tempoBPM = data1;
        }
    }
    void text(int, int, uint8_t, int& position, int length)
    {
        scan::need(data, position, length);
        position += length;
    }
};

} // namespace

MidiParser::MidiParser(const std::string& path, bool isEncrypt)
{
    std::vector<uint8_t> bytes = MidiFile::Reader::ReadAllBytesFromFile(path);
    if (isEncrypt) {
        std::optional<Bytes> plain = Crypto::DecryptToBytes(bytes);
        if (!plain || plain->empty())
            return;
        bytes = std::move(*plain);
    }
    read(bytes);
}

MidiParser::MidiParser(std::istream& stream)
{
    read(MidiFile::Reader::ReadAllBytesFromStream(stream));
}

MidiParser::MidiParser(std::span<const uint8_t> data)
{
    read(data);
}

void MidiParser::read(std::span<const uint8_t> data)
{
    NoteOns noteOns;
    int position = 0, format = 0, tracksCount = 0;
    scan::readHeader(data, position, format, tracksCount, noteOns.ticksPerQuarterNote);
    // A note-on takes at least three bytes (delta, key, velocity under running status).
    ChartScratchUse use;
    ChartScratch& scratch = use.scratch;
    NoteOns::Writer writer = noteOns.reserve(scratch, (data.size() - size_t(position)) / 3);
    TempoSink tempo{data, noteOns};
    for (int i = 0; i < tracksCount; ++i) {
        const uint32_t before = writer.notes;
        const long long chunkEnd = scan::readTrackHeader(data, position);
        scan::walkEvents(
            data, position, chunkEnd,
            [&](int now, int, uint8_t type, uint8_t, uint8_t arg2, uint8_t arg3) {
                // A velocity-0 note-on is a note-off, and velocities come in no order a
                // predictor could learn: the test is computed, not branched on.
                writer.add(noteOns, now, arg2, arg3, (type == uint8_t(MidiEventType::NoteOn)) & (arg3 != 0));
            },
            tempo);
        writer.endTrack(noteOns, before);
    }
    noteOns.finish(writer);
    build(noteOns, scratch);
}

void MidiParser::detectTrack(const MidiFile& file)
{
    NoteOns noteOns;
    noteOns.tempoBPM = getTempo(file);
    noteOns.ticksPerQuarterNote = file.TicksPerQuarterNote;
    noteOns.tempoFound = true; // the tempo is known before the notes: they are grouped as they come
    size_t events = 0;
    for (const MidiTrack& track : file.Tracks)
        events += track.MidiEvents.size();
    ChartScratchUse use;
    ChartScratch& scratch = use.scratch;
    NoteOns::Writer writer = noteOns.reserve(scratch, events);
    for (const MidiTrack& track : file.Tracks) {
        const uint32_t before = writer.notes;
        for (const MidiEvent& e : track.MidiEvents)
            if (e.Type == uint8_t(MidiEventType::NoteOn))
                writer.add(noteOns, e.CurrentTime, e.Arg2, e.Arg3, true);
        writer.endTrack(noteOns, before);
    }
    noteOns.finish(writer);
    build(noteOns, scratch);
}

void MidiParser::build(NoteOns& noteOns, ChartScratch& scratch)
{
    TempoBPM = noteOns.tempoBPM;
    const double msPerTick = millisecondsPerTick(noteOns.ticksPerQuarterNote, TempoBPM);
    const size_t trackCount = noteOns.trackEnds.size();
    const uint32_t noteCount = noteOns.notes;

    // Every note track has a note-on, so each makes a track of at least one beat; the tracks keep
    // their hands while their beats live in Beats.
    Tracks.assign(trackCount, Track());
    for (size_t k = 0; k < trackCount; ++k)
        Tracks[k].TrackType = handOf(k, trackCount);
    if (noteCount == 0) {
        Beats.clear();
        return;
    }

    // Each track's beats, back to back; a beat's notes run to the next beat's first note, so a
    // closing entry ends the last beat's notes (the merge reads one more ahead). Notes read
    // before the tempo was known are a
    // beat each: grouped now, in place, as the beats only ever get fewer.
    TrackBeat* beats = noteOns.beats;
    std::vector<uint32_t>& trackStarts = noteOns.trackStarts;
    uint32_t beatCount = noteOns.beatCount;
    if (!noteOns.grouped) {
        beatCount = 0;
        for (size_t k = 0; k < trackCount; ++k) {
            double previous = 0;
            const uint32_t first = beatCount;
            for (uint32_t n = trackStarts[k], end = trackStarts[k + 1]; n < end; ++n) {
                const int32_t tick = beats[n].tick;
                const double t = msPerTick * tick;
                if (beatCount == first || t - previous >= ChordWindowMs)
                    beats[beatCount++] = {tick, beats[n].firstNote, EndOfChain};
                previous = t;
            }
            trackStarts[k] = first;
        }
        trackStarts[trackCount] = beatCount;
    }
    beats[beatCount] = beats[beatCount + 1] = {0, noteCount, EndOfChain};

    std::unique_ptr<int32_t[]> ticks(new int32_t[beatCount + 2]);
    uint32_t* heads = scratch.heads.take(beatCount + 2);
    const size_t chartBeats = mergeTrackBeats(beats, trackStarts, msPerTick, ticks.get(), heads, scratch);

    // With two tracks the second plays the right hand; otherwise every note has the one hand.
    const uint32_t rightFrom = trackCount == 2 ? trackStarts[1] : trackCount == 1 ? 0 : UINT32_MAX;
    std::unique_ptr<uint32_t[]> starts(new uint32_t[chartBeats + 1]);
    std::unique_ptr<ChartNote[]> notes(new ChartNote[noteCount]);
    const NoteOns::Key* keys = noteOns.keys;
    const TrackBeat* trackBeats = beats;
    ChartNote* out = notes.get();
    for (size_t i = 0; i < chartBeats; ++i) {
        starts[i] = uint32_t(out - notes.get());
        for (uint32_t b = heads[i]; b != EndOfChain; b = trackBeats[b].next) {
            const MidiTrackType hand = b >= rightFrom ? MidiTrackType::HandRight : MidiTrackType::HandLeft;
            for (uint32_t r = trackBeats[b].firstNote, end = trackBeats[b + 1].firstNote; r < end; ++r)
                *out++ = {uint8_t(keys[r]), uint8_t(keys[r] >> 8), hand};
        }
    }
    starts[chartBeats] = uint32_t(out - notes.get());
    Beats.assign(chartBeats, msPerTick, std::move(ticks), std::move(starts), std::move(notes));
}

int MidiParser::getTempo(const MidiFile& file)
{
    for (const MidiTrack& track : file.Tracks)
        for (const MidiEvent& e : track.MidiEvents)
            if (e.Arg1 == uint8_t(MetaEventType::Tempo) && e.Time == 0)
                return e.Arg2;
    return 0;
}

std::vector<Track> MidiParser::getTracks(const MidiFile& file, int tempoBPM)
{
    const std::vector<NoteTrack> noteTracks = findNoteTracks(file);
    const double msPerTick = millisecondsPerTick(file.TicksPerQuarterNote, tempoBPM);

    std::vector<Track> tracks;
    for (const NoteTrack& noteTrack : noteTracks) {
        Track track;
        track.TrackType = noteTrack.hand;
        double previous = 0;
        for (const MidiEvent& e : noteTrack.source->MidiEvents) {
            if (e.Type != uint8_t(MidiEventType::NoteOn))
                continue;
            const Note note = makeNote(e, noteTrack.hand);
            const double t = msPerTick * e.CurrentTime;
            if (track.Beats.empty() || t - previous >= ChordWindowMs) {
                Beat beat;
                beat.CurrentTime = t;
                beat.Notes.push_back(note);
                track.Beats.push_back(std::move(beat));
            } else {
                track.Beats.back().Notes.push_back(note);
            }
            previous = t;
        }
        if (!track.Beats.empty())
            tracks.push_back(std::move(track));
    }
    return tracks;
}

namespace {

// Merges first and second into out (emptied first). The head of second is an index rather than
// an erase from its front, so the merge is linear in the number of beats.
void mergeInto(std::vector<Beat>& first, std::vector<Beat>& second, std::vector<Beat>& out)
{
    out.clear();
    out.reserve(first.size() + second.size());
    size_t i = 0, head = 0;
    while (i < first.size()) {
        if (head == second.size()) {
            out.push_back(std::move(first[i++]));
            continue;
        }
        Beat& a = first[i];
        Beat& b = second[head];
        if (std::abs(a.CurrentTime - b.CurrentTime) <= MergeWindowMs) {
            // The beat of second survives with its own time; first's notes follow its own.
            b.Notes.insert(b.Notes.end(), a.Notes.begin(), a.Notes.end());
            out.push_back(std::move(b));
            ++head;
            ++i;
        } else if (a.CurrentTime < b.CurrentTime) {
            out.push_back(std::move(a));
            ++i;
        } else {
            out.push_back(std::move(b));
            ++head;
        }
    }
    for (; head < second.size(); ++head)
        out.push_back(std::move(second[head]));
}

} // namespace

std::vector<Beat> MidiParser::mergeTracks(std::vector<Track>& tracks)
{
    if (tracks.empty())
        return {};
    // Two buffers take turns as the accumulated list and the merge target, so folding in many
    // tracks allocates the merged list only twice.
    std::vector<Beat> merged = std::move(tracks[0].Beats);
    std::vector<Beat> scratch;
    for (size_t k = 1; k < tracks.size(); ++k) {
        if (merged.empty()) {
            merged = std::move(tracks[k].Beats);
            continue;
        }
        mergeInto(merged, tracks[k].Beats, scratch);
        std::swap(merged, scratch);
    }
    for (size_t i = 0; i < merged.size(); ++i)
        merged[i].IndexNote = int(i);
    return merged;
}

std::vector<Beat> MidiParser::merge2Track(std::vector<Beat> first, std::vector<Beat> second)
{
    if (first.empty())
        return second;
    std::vector<Beat> result;
    mergeInto(first, second, result);
    return result;
}

} // namespace Library
