// MidiFile: the Standard MIDI File reader. Chunks are read back to back (no search for "MTrk"),
// running status is kept across meta and system-exclusive events, and only tempo, time signature
// and key signature are decoded among the non-text meta events.
#include "Library/MidiFile.h"

#include "Library/TrackScanner.h"
#include "platform/file/WholeFile.h"

#include <algorithm>
#include <climits>
#include <istream>

namespace Library {

using scan::Data;
using scan::need;
using scan::read8;
using scan::readVarInt;

void scan::endOfData(Data data, int position, long long count)
{
    throw MidiOutOfRangeError("Unexpected end of MIDI data: " + std::to_string(count) +
                              " byte(s) needed at offset " + std::to_string(position) + ", the data holds " +
                              std::to_string(data.size()));
}

uint8_t MidiFile::Reader::Read8(Data data, int& position)
{
    return read8(data, position);
}

int MidiFile::Reader::Read16(Data data, int& position)
{
    need(data, position, 2);
    int value = (data[position] << 8) | data[position + 1];
    position += 2;
    return value;
}

int MidiFile::Reader::Read32(Data data, int& position)
{
    need(data, position, 4);
    uint32_t value = (uint32_t(data[position]) << 24) | (uint32_t(data[position + 1]) << 16) |
                     (uint32_t(data[position + 2]) << 8) | uint32_t(data[position + 3]);
    position += 4;
    return static_cast<int>(value);
}

int MidiFile::Reader::ReadVarInt(Data data, int& position)
{
    return readVarInt(data, position);
}

std::string MidiFile::Reader::ReadString(Data data, int& position, int length)
{
    need(data, position, length);
    std::string text(reinterpret_cast<const char*>(data.data() + position), size_t(length));
    for (char& c : text)
        if (static_cast<unsigned char>(c) > 127)
            c = '?';
    position += length;
    return text;
}

std::vector<uint8_t> MidiFile::Reader::ReadAllBytesFromStream(std::istream& stream)
{
    std::vector<uint8_t> bytes;
    uint8_t buffer[16384];
    for (;;) {
        stream.read(reinterpret_cast<char*>(buffer), sizeof buffer);
        std::streamsize n = stream.gcount();
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

std::vector<uint8_t> MidiFile::Reader::ReadAllBytesFromFile(const std::string& path)
{
    // A chart of a long song is some tens of kilobytes; the cap keeps a device or a huge file out.
    constexpr std::size_t MaxMidiBytes = 64 * 1024 * 1024;
    std::vector<uint8_t> bytes;
    const platform::FileRead read = platform::ReadWholeFile(path, MaxMidiBytes, bytes);
    if (read.status == platform::FileReadStatus::Missing)
        throw MidiFileError("Could not open file '" + path + "'");
    if (!read.ok())
        throw MidiFileError("Could not read file '" + path + "': " + read.reason);
    return bytes;
}

bool scan::metaEvent(Data data, int& position, uint8_t metaEventType, uint8_t& data1, uint8_t& data2)
{
    // position stands on the event's length byte; the three decoded types are taken at their
    // standard lengths without reading that byte.
    data1 = 0;
    data2 = 0;
    const int p = position;
    switch (static_cast<MetaEventType>(metaEventType)) {
    case MetaEventType::Tempo: {
        need(data, p, 4);
        int tempo = data[p + 1] * 65536 + data[p + 2] * 256 + data[p + 3];
        // A zero tempo has no beats per minute; store 0 rather than divide by it.
        data1 = tempo == 0 ? 0 : static_cast<uint8_t>(static_cast<int>(60000000.0 / tempo));
        position += 4;
        return true;
    }
    case MetaEventType::TimeSignature: {
        need(data, p, 5);
        data1 = data[p + 1];
        // 2^n kept to 8 bits: 0 from n = 8 on, which is also what an overflowing power gives.
        uint8_t exponent = data[p + 2];
        data2 = exponent < 8 ? static_cast<uint8_t>(1u << exponent) : 0;
        position += 5;
        return true;
    }
    case MetaEventType::KeySignature:
        need(data, p, 3);
        data1 = data[p + 1];
        data2 = data[p + 2];
        position += 3;
        return true;
    default: {
        int length = readVarInt(data, position);
        need(data, position, length);
        position += length;
        return false;
    }
    }
}

bool MidiFile::ParseMetaEvent(Data data, int& position, uint8_t metaEventType, uint8_t& data1, uint8_t& data2)
{
    return scan::metaEvent(data, position, metaEventType, data1, data2);
}

void scan::readHeader(Data data, int& position, int& format, int& tracksCount, int& ticksPerQuarterNote)
{
    if (data.size() > size_t(INT_MAX))
        throw MidiOutOfRangeError("MIDI data too large: " + std::to_string(data.size()) + " bytes");
    position = 0;
    if (MidiFile::Reader::ReadString(data, position, 4) != "MThd")
        throw MidiFormatError("Invalid file header (expected MThd)");
    if (MidiFile::Reader::Read32(data, position) != 6)
        throw MidiFormatError("Invalid header length (expected 6)");
    format = MidiFile::Reader::Read16(data, position);
    tracksCount = MidiFile::Reader::Read16(data, position);
    ticksPerQuarterNote = MidiFile::Reader::Read16(data, position);
    if (ticksPerQuarterNote & 0x8000)
        throw MidiFormatError("Invalid timing mode (SMPTE timecode not supported)");
}

long long scan::readTrackHeader(Data data, int& position)
{
    if (MidiFile::Reader::ReadString(data, position, 4) != "MTrk")
        throw MidiFormatError("Invalid track header (expected MTrk)");
    const int length = MidiFile::Reader::Read32(data, position);
    return (long long)position + length;
}

namespace {

// Keeps every event of the track, as midi-dump and the reader's callers see them.
struct StoringSink {
    Data data;
    MidiTrack& track;
    void channel(int now, int delta, uint8_t type, uint8_t arg1, uint8_t arg2, uint8_t arg3)
    {
        track.MidiEvents.push_back(MidiEvent{now, delta, type, arg1, arg2, arg3});
    }
    void meta(int now, int delta, uint8_t metaType, uint8_t data1, uint8_t data2)
    {
        track.MidiEvents.push_back(MidiEvent{now, delta, 255, metaType, data1, data2});
    }
    void text(int now, int delta, uint8_t metaType, int& position, int length)
    {
        track.TextEvents.push_back(
            TextEvent{now, delta, metaType, Reader::ReadString(data, position, length)});
    }
    using Reader = MidiFile::Reader;
};

} // namespace

MidiTrack MidiFile::ParseTrack(int index, Data data, int& position)
{
    const long long chunkEnd = scan::readTrackHeader(data, position);
    MidiTrack track;
    track.Index = index;
    // A rough guess of three bytes an event saves most of the regrowth on large tracks; it is
    // bounded by what the data really holds, so a lying length cannot reserve much.
    long long available = std::min<long long>(chunkEnd, (long long)data.size()) - position;
    if (available > 0)
        track.MidiEvents.reserve(size_t(available / 3));
    StoringSink sink{data, track};
    scan::scanEvents(data, position, chunkEnd, sink);
    return track;
}

void MidiFile::parse(Data data)
{
    int position = 0;
    scan::readHeader(data, position, Format, TracksCount, TicksPerQuarterNote);
    // Every track chunk is at least eight bytes, so a count the data cannot hold fails on the
    // first missing chunk; reserving only what fits keeps a bogus count from costing memory.
    Tracks.reserve(std::min<size_t>(size_t(TracksCount), (data.size() - size_t(position)) / 8 + 1));
    for (int i = 0; i < TracksCount; ++i)
        Tracks.push_back(ParseTrack(i, data, position));
}

MidiFile::MidiFile(Data data)
{
    parse(data);
}

MidiFile::MidiFile(std::istream& stream)
{
    std::vector<uint8_t> bytes = Reader::ReadAllBytesFromStream(stream);
    parse(bytes);
}

MidiFile::MidiFile(const std::string& path)
{
    std::vector<uint8_t> bytes = Reader::ReadAllBytesFromFile(path);
    parse(bytes);
}

} // namespace Library
