// MidiFile: reads a Standard MIDI File (format 0/1/2, metrical division) into tracks of events.
// Malformed data ends in MidiFormatError (header checks) or MidiOutOfRangeError (data ends early).
#pragma once

#include "Library/MidiTrack.h"

#include <cstdint>
#include <iosfwd>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Library {

// One of the reader's four format messages ("Invalid file header (expected MThd)", ...).
class MidiFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The data ends before a header, chunk or event that it announces.
class MidiOutOfRangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// The file at a path could not be opened or read.
class MidiFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MidiFile {
public:
    int Format = 0;
    int TicksPerQuarterNote = 0;
    std::vector<MidiTrack> Tracks;
    int TracksCount = 0;

    explicit MidiFile(std::span<const uint8_t> data);
    explicit MidiFile(const std::vector<uint8_t>& data) : MidiFile(std::span<const uint8_t>(data)) {}
    explicit MidiFile(std::istream& stream);
    explicit MidiFile(const std::string& path);
    explicit MidiFile(const char* path) : MidiFile(std::string(path)) {}

    static MidiTrack ParseTrack(int index, std::span<const uint8_t> data, int& position);
    static bool ParseMetaEvent(std::span<const uint8_t> data, int& position, uint8_t metaEventType,
                               uint8_t& data1, uint8_t& data2);

    // Big-endian readers over the whole file; each reads at position and advances it, and throws
    // MidiOutOfRangeError instead of reading past the end.
    class Reader {
    public:
        static uint8_t Read8(std::span<const uint8_t> data, int& position);
        static int Read16(std::span<const uint8_t> data, int& position);
        static int Read32(std::span<const uint8_t> data, int& position);
        static int ReadVarInt(std::span<const uint8_t> data, int& position);
        static std::string ReadString(std::span<const uint8_t> data, int& position, int length);
        static std::vector<uint8_t> ReadAllBytesFromStream(std::istream& stream);
        // Reads a whole file; throws MidiFileError when it cannot.
        static std::vector<uint8_t> ReadAllBytesFromFile(const std::string& path);
    };

private:
    void parse(std::span<const uint8_t> data);
};

} // namespace Library
