// TrackScanner: the byte-level event loop of a track chunk, shared by the reader that keeps every
// event (MidiFile) and the chart builder that keeps only note-ons (MidiParser), so both accept and
// refuse exactly the same files with the same errors.
#pragma once

#include "Library/MidiEvent.h"

#include <cstdint>
#include <span>

namespace Library::scan {

using Data = std::span<const uint8_t>;

// Throws MidiOutOfRangeError for a read of count bytes at position.
[[noreturn, gnu::noinline, gnu::cold]] void endOfData(Data data, int position, long long count);

// Fails when fewer than count bytes remain at position, so no read ever leaves the buffer.
inline void need(Data data, int position, long long count)
{
    if (position < 0 || count < 0 || (long long)position + count > (long long)data.size()) [[unlikely]]
        endOfData(data, position, count);
}

inline uint8_t read8(Data data, int& position)
{
    need(data, position, 1);
    return data[position++];
}

inline int readVarInt(Data data, int& position)
{
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t b = read8(data, position);
        value = (value << 7) + (b & 0x7F);
        if ((b & 0x80) == 0)
            break;
    }
    return value;
}

inline bool isTextMeta(uint8_t type)
{
    return type >= 1 && type <= 15;
}

// Reads the "MThd" header; fills the three header words and leaves position on the first chunk.
void readHeader(Data data, int& position, int& format, int& tracksCount, int& ticksPerQuarterNote);

// Reads a chunk's "MTrk" and length; returns where the chunk ends.
long long readTrackHeader(Data data, int& position);

// Decodes one non-text meta event whose type byte has been consumed (MidiFile::ParseMetaEvent).
bool metaEvent(Data data, int& position, uint8_t metaEventType, uint8_t& data1, uint8_t& data2);

// Walks the events from position to chunkEnd and hands each to the sink:
//   sink.channel(now, delta, type, arg1, arg2, arg3)  a channel event (velocity-0 note-ons as NoteOff)
//   sink.meta(now, delta, metaType, data1, data2)     tempo, time or key signature
//   sink.text(now, delta, metaType, position, length) a text event; the sink reads or skips its bytes
// Running status is kept across meta and system-exclusive events.
template <class Sink> void scanEvents(Data data, int& position, long long chunkEnd, Sink& sink)
{
    // Running time wraps like a 32-bit counter: only absurd files get that far.
    uint32_t runningTime = 0;
    uint8_t status = 0;
    while (position < chunkEnd) {
        const int delta = readVarInt(data, position);
        runningTime += uint32_t(delta);
        const int now = static_cast<int>(runningTime);

        need(data, position, 1);
        if (data[position] & 0x80)
            status = data[position++];

        if ((status & 0xF0) != 0xF0) {
            uint8_t type = status & 0xF0;
            const uint8_t arg2 = read8(data, position);
            const uint8_t arg3 = (type & 0xE0) == 0xC0 ? 0 : read8(data, position);
            if (type == uint8_t(MidiEventType::NoteOn) && arg3 == 0)
                type = uint8_t(MidiEventType::NoteOff);
            sink.channel(now, delta, type, uint8_t((status & 0x0F) + 1), arg2, arg3);
        } else if (status == 0xFF) {
            const uint8_t metaType = read8(data, position);
            if (isTextMeta(metaType)) {
                const int textLength = readVarInt(data, position);
                sink.text(now, delta, metaType, position, textLength);
            } else {
                uint8_t data1, data2;
                if (metaEvent(data, position, metaType, data1, data2))
                    sink.meta(now, delta, metaType, data1, data2);
            }
        } else if (status == 0xF0 || status == 0xF7) {
            const int sysexLength = readVarInt(data, position);
            need(data, position, sysexLength);
            position += sysexLength;
        } else {
            need(data, position, 1);
            ++position;
        }
    }
}

} // namespace Library::scan
