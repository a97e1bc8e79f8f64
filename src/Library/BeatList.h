// BeatList: the merged chart of a song held flat (beat ticks, where each beat's notes start, and
// every note as a 3-byte record in one array), so a chart of a million notes costs three
// allocations. Reading it looks like a list of Beat: beats[i].CurrentTime, beats[i].Notes[n].Number.
#pragma once

#include "Library/Note.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>

namespace Library {

// One note of the chart as it is stored; Note() gives the full record. It has no default values,
// so an array of them is allocated without writing memory that the chart overwrites anyway.
struct ChartNote {
    uint8_t Number;
    uint8_t Velocity;
    MidiTrackType TrackType;

    Library::Note Note() const
    {
        Library::Note note;
        note.Number = Number;
        note.Velocity = Velocity;
        note.HideNote = Velocity == 0;
        note.TrackType = TrackType;
        return note;
    }
};

// The notes of one beat, read as Note values.
class NoteRange {
public:
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Library::Note;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Library::Note;

        iterator() = default;
        explicit iterator(const ChartNote* at) : at(at) {}
        Library::Note operator*() const { return at->Note(); }
        Library::Note operator[](difference_type n) const { return at[n].Note(); }
        iterator& operator++()
        {
            ++at;
            return *this;
        }
        iterator operator++(int) { return iterator(at++); }
        iterator& operator+=(difference_type n)
        {
            at += n;
            return *this;
        }
        iterator operator+(difference_type n) const { return iterator(at + n); }
        difference_type operator-(const iterator& other) const { return at - other.at; }
        bool operator==(const iterator& other) const = default;

    private:
        const ChartNote* at = nullptr;
    };

    NoteRange() = default;
    NoteRange(const ChartNote* first, const ChartNote* last) : first(first), last(last) {}

    size_t size() const { return size_t(last - first); }
    bool empty() const { return first == last; }
    Library::Note operator[](size_t n) const { return first[n].Note(); }
    Library::Note front() const { return first->Note(); }
    Library::Note back() const { return last[-1].Note(); }
    iterator begin() const { return iterator(first); }
    iterator end() const { return iterator(last); }
    const ChartNote* data() const { return first; }

private:
    const ChartNote* first = nullptr;
    const ChartNote* last = nullptr;
};

// One beat of the chart, read in place.
struct BeatRef {
    int IndexNote = 0;      // position in the merged chart, from 0
    double CurrentTime = 0; // milliseconds from the start of the song
    NoteRange Notes;
};

class BeatList {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = BeatRef;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = BeatRef;

        iterator() = default;
        iterator(const BeatList* list, size_t index) : list(list), index(index) {}
        BeatRef operator*() const { return (*list)[index]; }
        iterator& operator++()
        {
            ++index;
            return *this;
        }
        iterator operator++(int) { return iterator(list, index++); }
        bool operator==(const iterator& other) const { return index == other.index; }

    private:
        const BeatList* list = nullptr;
        size_t index = 0;
    };

    size_t size() const { return beatCount; }
    bool empty() const { return beatCount == 0; }
    BeatRef operator[](size_t i) const
    {
        return BeatRef{int(i), msPerTick * ticks[i],
                       NoteRange(notes.get() + starts[i], notes.get() + starts[i + 1])};
    }
    BeatRef front() const { return (*this)[0]; }
    BeatRef back() const { return (*this)[size() - 1]; }
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size()); }
    size_t noteCount() const { return beatCount == 0 ? 0 : starts[beatCount]; }

    // Takes the arrays as they are: beat i at msPerTick × beatTicks[i] ms holds
    // allNotes[noteStarts[i] .. noteStarts[i + 1]), for count beats.
    void assign(size_t count, double millisecondsPerTick, std::unique_ptr<int32_t[]> beatTicks,
                std::unique_ptr<uint32_t[]> noteStarts, std::unique_ptr<ChartNote[]> allNotes)
    {
        beatCount = count;
        msPerTick = millisecondsPerTick;
        ticks = std::move(beatTicks);
        starts = std::move(noteStarts);
        notes = std::move(allNotes);
    }
    void clear() { assign(0, 0, nullptr, nullptr, nullptr); }

private:
    // A beat's time is computed from its tick as the chart rules compute it, so it is the same
    // double; the chart stores four bytes a beat instead of eight.
    size_t beatCount = 0;
    double msPerTick = 0;
    std::unique_ptr<int32_t[]> ticks;
    std::unique_ptr<uint32_t[]> starts; // beat i holds notes[starts[i] .. starts[i + 1])
    std::unique_ptr<ChartNote[]> notes;
};

} // namespace Library
