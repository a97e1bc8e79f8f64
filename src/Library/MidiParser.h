// MidiParser: builds the note chart of a song from its MIDI file: one tempo, the note tracks and
// the time-ordered merged beat list that the course is laid from.
#pragma once

#include "Library/BeatList.h"
#include "Library/MidiFile.h"
#include "Library/Track.h"

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace Library {

struct ChartScratch;

class MidiParser {
public:
    int TempoBPM = 0;
    std::vector<Track> Tracks; // the note tracks with their hands; their beats live in Beats
    BeatList Beats;

    // Reads the file at path; an enciphered file (isEncrypt) is deciphered with the game's default
    // key first, and one that deciphers to nothing leaves the parser empty. MIDI format errors and
    // MidiFileError pass through.
    explicit MidiParser(const std::string& path, bool isEncrypt = false);
    explicit MidiParser(const char* path, bool isEncrypt = false) : MidiParser(std::string(path), isEncrypt)
    {
    }
    explicit MidiParser(std::istream& stream);
    explicit MidiParser(std::span<const uint8_t> data);
    explicit MidiParser(const std::vector<uint8_t>& data) : MidiParser(std::span<const uint8_t>(data)) {}

    // Builds the chart from a file read with its events; the constructors read the bytes straight
    // into note-ons instead, and both give the chart getTracks and mergeTracks give.
    void detectTrack(const MidiFile& file);

    // The step-by-step build: each track's beats, then the left fold of merge2Track over them.
    static int getTempo(const MidiFile& file);
    static std::vector<Track> getTracks(const MidiFile& file, int tempoBPM);
    // Takes the beats out of the tracks' lists into the merged chart; the tracks keep their hands.
    static std::vector<Beat> mergeTracks(std::vector<Track>& tracks);
    static std::vector<Beat> mergeTracks(std::vector<Track>&& tracks) { return mergeTracks(tracks); }
    static std::vector<Beat> merge2Track(std::vector<Beat> first, std::vector<Beat> second);

    struct NoteOns; // the part of a file the chart is built from (MidiParser.cpp)

private:
    void read(std::span<const uint8_t> data);
    void build(NoteOns& noteOns, ChartScratch& scratch);
};

} // namespace Library
