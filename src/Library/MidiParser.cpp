// MidiParser: one tempo for the whole song, note-ons grouped into beats per track (less than 15 ms
// apart is one beat), then all tracks folded into one time-ordered list (within 50 ms is one beat).
#include "Library/MidiParser.h"

#include "Library/Crypto.h"

#include <cmath>
#include <istream>
#include <utility>

namespace Library {
namespace {

constexpr double ChordWindowMs = 15;
constexpr double MergeWindowMs = 50;

struct NoteTrack {
    const MidiTrack *source;
    MidiTrackType hand;
};

} // namespace

MidiParser::MidiParser(const std::string &path, bool isEncrypt) {
    std::vector<uint8_t> bytes = MidiFile::Reader::ReadAllBytesFromFile(path);
    if (isEncrypt) {
        std::optional<Bytes> plain = Crypto::DecryptToBytes(bytes);
        if (!plain || plain->empty())
            return;
        bytes = std::move(*plain);
    }
    detectTrack(MidiFile(bytes));
}

MidiParser::MidiParser(std::istream &stream) { detectTrack(MidiFile(stream)); }

MidiParser::MidiParser(std::span<const uint8_t> data) { detectTrack(MidiFile(data)); }

void MidiParser::detectTrack(const MidiFile &file) {
    TempoBPM = getTempo(file);
    Tracks = getTracks(file, TempoBPM);
    // The merge takes the beats out of the tracks' lists (no copy of the whole chart): afterwards
    // Tracks keep their hands but only Beats holds the notes.
    Beats = mergeTracks(Tracks);
}

int MidiParser::getTempo(const MidiFile &file) {
    for (const MidiTrack &track : file.Tracks)
        for (const MidiEvent &e : track.MidiEvents)
            if (e.Arg1 == uint8_t(MetaEventType::Tempo) && e.Time == 0)
                return e.Arg2;
    return 0;
}

std::vector<Track> MidiParser::getTracks(const MidiFile &file, int tempoBPM) {
    std::vector<NoteTrack> noteTracks;
    for (const MidiTrack &track : file.Tracks)
        for (const MidiEvent &e : track.MidiEvents)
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

    const int microsecondsPerQuarter = tempoBPM == 0 ? 0 : 60000000 / tempoBPM;
    // A division of 0 ticks has no time scale at all; like a missing tempo it puts every note at
    // 0 ms instead of filling the chart with infinities.
    const double msPerTick = file.TicksPerQuarterNote == 0
                                 ? 0.0
                                 : double(microsecondsPerQuarter) / 1000 / file.TicksPerQuarterNote;

    std::vector<Track> tracks;
    for (const NoteTrack &noteTrack : noteTracks) {
        Track track;
        track.TrackType = noteTrack.hand;
        double previous = 0;
        for (const MidiEvent &e : noteTrack.source->MidiEvents) {
            if (e.Type != uint8_t(MidiEventType::NoteOn))
                continue;
            Note note;
            note.Number = e.Arg2;
            note.Velocity = e.Arg3;
            note.HideNote = e.Arg3 == 0;
            note.TrackType = noteTrack.hand;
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
void mergeInto(std::vector<Beat> &first, std::vector<Beat> &second, std::vector<Beat> &out) {
    out.clear();
    out.reserve(first.size() + second.size());
    size_t i = 0, head = 0;
    while (i < first.size()) {
        if (head == second.size()) {
            out.push_back(std::move(first[i++]));
            continue;
        }
        Beat &a = first[i];
        Beat &b = second[head];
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

std::vector<Beat> MidiParser::mergeTracks(std::vector<Track> &tracks) {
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

std::vector<Beat> MidiParser::merge2Track(std::vector<Beat> first, std::vector<Beat> second) {
    if (first.empty())
        return second;
    std::vector<Beat> result;
    mergeInto(first, second, result);
    return result;
}

} // namespace Library
