// MidiParser: one tempo for the whole song, note-ons grouped into beats per track (less than 15 ms
// apart is one beat), then all tracks folded into one time-ordered list (within 50 ms is one beat).
#include "Library/MidiParser.h"

#include "Library/Crypto.h"

#include <cmath>
#include <cstdint>
#include <istream>
#include <utility>

namespace Library {
namespace {

constexpr double ChordWindowMs = 15;
constexpr double MergeWindowMs = 50;

struct NoteTrack {
    const MidiTrack* source;
    MidiTrackType hand;
};

// The tracks that hold a note-on, with their hands: one track plays the right hand, two play
// left then right, and three or more all keep the left.
std::vector<NoteTrack> findNoteTracks(const MidiFile& file)
{
    std::vector<NoteTrack> noteTracks;
    for (const MidiTrack& track : file.Tracks)
        for (const MidiEvent& e : track.MidiEvents)
            if (e.Type == uint8_t(MidiEventType::NoteOn)) {
                noteTracks.push_back({&track, MidiTrackType::HandLeft});
                break;
            }
    if (noteTracks.size() == 1) {
        noteTracks[0].hand = MidiTrackType::HandRight;
    } else if (noteTracks.size() == 2) {
        noteTracks[0].hand = MidiTrackType::HandLeft;
        noteTracks[1].hand = MidiTrackType::HandRight;
    }
    return noteTracks;
}

double millisecondsPerTick(const MidiFile& file, int tempoBPM)
{
    const int microsecondsPerQuarter = tempoBPM == 0 ? 0 : 60000000 / tempoBPM;
    // A division of 0 ticks has no time scale at all; like a missing tempo it puts every note at
    // 0 ms instead of filling the chart with infinities.
    if (file.TicksPerQuarterNote == 0)
        return 0.0;
    return double(microsecondsPerQuarter) / 1000 / file.TicksPerQuarterNote;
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

// The constructors build the chart through chained notes: every note sits once in one pool, a
// beat is a time plus a chain through that pool, and merging two beats links their chains. The
// fold then moves 24-byte records instead of note lists, and each beat of the chart allocates
// its notes exactly once at the end. It follows the same rules as getTracks and mergeTracks,
// which the tests check against each other.
constexpr uint32_t EndOfChain = UINT32_MAX;

struct ChainBeat {
    double time;
    uint32_t head, tail, count;
};

struct NotePool {
    std::vector<Note> notes;
    std::vector<uint32_t> next;
    uint32_t add(const Note& note)
    {
        notes.push_back(note);
        next.push_back(EndOfChain);
        return uint32_t(notes.size() - 1);
    }
};

std::vector<ChainBeat> chainTrack(const NoteTrack& track, double msPerTick, NotePool& pool)
{
    std::vector<ChainBeat> beats;
    double previous = 0;
    for (const MidiEvent& e : track.source->MidiEvents) {
        if (e.Type != uint8_t(MidiEventType::NoteOn))
            continue;
        const uint32_t index = pool.add(makeNote(e, track.hand));
        const double t = msPerTick * e.CurrentTime;
        if (beats.empty() || t - previous >= ChordWindowMs) {
            beats.push_back({t, index, index, 1});
        } else {
            ChainBeat& last = beats.back();
            pool.next[last.tail] = index;
            last.tail = index;
            ++last.count;
        }
        previous = t;
    }
    return beats;
}

void mergeChains(const std::vector<ChainBeat>& first, const std::vector<ChainBeat>& second,
                 std::vector<ChainBeat>& out, NotePool& pool)
{
    out.clear();
    out.reserve(first.size() + second.size());
    size_t i = 0, head = 0;
    while (i < first.size()) {
        if (head == second.size()) {
            out.push_back(first[i++]);
            continue;
        }
        const ChainBeat& a = first[i];
        const ChainBeat& b = second[head];
        if (std::abs(a.time - b.time) <= MergeWindowMs) {
            ChainBeat merged = b;
            pool.next[merged.tail] = a.head;
            merged.tail = a.tail;
            merged.count += a.count;
            out.push_back(merged);
            ++head;
            ++i;
        } else if (a.time < b.time) {
            out.push_back(a);
            ++i;
        } else {
            out.push_back(b);
            ++head;
        }
    }
    out.insert(out.end(), second.begin() + long(head), second.end());
}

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
    detectTrack(MidiFile(bytes));
}

MidiParser::MidiParser(std::istream& stream)
{
    detectTrack(MidiFile(stream));
}

MidiParser::MidiParser(std::span<const uint8_t> data)
{
    detectTrack(MidiFile(data));
}

void MidiParser::detectTrack(const MidiFile& file)
{
    TempoBPM = getTempo(file);
    const std::vector<NoteTrack> noteTracks = findNoteTracks(file);
    const double msPerTick = millisecondsPerTick(file, TempoBPM);

    NotePool pool;
    size_t noteOns = 0;
    for (const NoteTrack& track : noteTracks)
        for (const MidiEvent& e : track.source->MidiEvents)
            noteOns += e.Type == uint8_t(MidiEventType::NoteOn);
    pool.notes.reserve(noteOns);
    pool.next.reserve(noteOns);

    // Every note track has a note-on, so each yields a track of at least one beat. As after
    // mergeTracks, the tracks keep their hands while their beats live in Beats.
    Tracks.clear();
    std::vector<ChainBeat> merged, next, scratch;
    for (size_t k = 0; k < noteTracks.size(); ++k) {
        Track track;
        track.TrackType = noteTracks[k].hand;
        Tracks.push_back(std::move(track));
        if (k == 0) {
            merged = chainTrack(noteTracks[k], msPerTick, pool);
            continue;
        }
        next = chainTrack(noteTracks[k], msPerTick, pool);
        mergeChains(merged, next, scratch, pool);
        std::swap(merged, scratch);
    }

    Beats.clear();
    Beats.resize(merged.size());
    for (size_t i = 0; i < merged.size(); ++i) {
        Beat& beat = Beats[i];
        beat.IndexNote = int(i);
        beat.CurrentTime = merged[i].time;
        beat.Notes.reserve(merged[i].count);
        for (uint32_t n = merged[i].head; n != EndOfChain; n = pool.next[n]) {
            beat.Notes.push_back(pool.notes[n]);
            if (n == merged[i].tail)
                break;
        }
    }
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
    const double msPerTick = millisecondsPerTick(file, tempoBPM);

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
