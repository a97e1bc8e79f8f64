// TrackScanner: the byte-level event loop of a track chunk, shared by the reader that keeps every
// event (MidiFile) and the chart builder that keeps only note-ons (MidiParser), so both accept and
// refuse exactly the same files with the same errors.
#pragma once

#include "Library/MidiEvent.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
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

// The eight bytes at p, the first in the lowest byte.
inline uint64_t load64(const uint8_t* p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

// Decodes a variable-length quantity from four bytes that are known to be there, without a branch
// on its length; gives the same value and length as readVarInt.
inline int varIntAt(const uint8_t* p, int& length)
{
    const uint32_t word = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    // The first byte with bit 7 clear ends the number; four bytes end it in any case.
    const uint32_t ends = ~word & 0x80808080u;
    length = std::min((std::countr_zero(ends) >> 3) + 1, 4);
    // The number's bytes, most significant first, then their 7-bit groups packed together.
    const uint32_t groups = __builtin_bswap32(word & 0x7F7F7F7Fu) >> (32 - 8 * length);
    return int((groups & 0x7F) | ((groups >> 1) & 0x3F80) | ((groups >> 2) & 0x1FC000) |
               ((groups >> 3) & 0xFE00000));
}

// A meta, system-exclusive or other system event whose delta and status have been read: rare
// enough to stay out of the event loop. Returns the position after it.
template <class Sink>
[[gnu::noinline]] int otherEvent(Data data, int position, uint8_t status, int now, int delta, Sink& sink)
{
    if (status == 0xFF) {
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
    return position;
}

// Walks the events from position to chunkEnd and hands each on:
//   channel(now, delta, type, arg1, arg2, arg3)       a channel event as its status gives it (a
//                                                     velocity-0 note-on still as NoteOn)
//   sink.meta(now, delta, metaType, data1, data2)     tempo, time or key signature
//   sink.text(now, delta, metaType, position, length) a text event; the sink reads or skips its bytes
// Running status is kept across meta and system-exclusive events. The channel events, nearly all of
// a file, go to a callable of their own, so a caller can keep what they build in local variables
// that the compiler holds in registers.
template <class Channel, class Sink>
[[gnu::always_inline]] inline void walkEvents(Data data, int& position, long long chunkEnd, Channel&& channel,
                                              Sink& sink)
{
    // Running time wraps like a 32-bit counter: only absurd files get that far.
    uint32_t runningTime = 0;
    uint8_t status = 0;
    const uint8_t* const bytes = data.data();
    // A channel event takes at most seven bytes (a four-byte delta, a status and two data bytes):
    // an event that starts before uncheckedStop is read with no check per byte, since none of
    // its reads can fail.
    const long long uncheckedStop = std::min<long long>(chunkEnd, (long long)data.size() - 7);
    // A copy of the position whose address nothing takes, so it stays in a register.
    int at = position;
    while (at < chunkEnd) {
        int delta;
        if (at < uncheckedStop) [[likely]] {
            // The run of channel events, until a meta or system event or the stop.
            const uint8_t* p = bytes + at;
            const uint8_t* const stop = bytes + uncheckedStop;
            // Deltas of one or two bytes, status bytes against running status and the data bytes
            // are taken with arithmetic rather than branches: in a song they alternate in no
            // order a predictor could learn.
            do {
                // The event's bytes come in one load and are taken apart in the register, so the
                // next event's start is known after one memory access instead of three.
                uint64_t word = load64(p);
                const uint32_t b0 = uint32_t(word & 0xFF), b1 = uint32_t(word >> 8 & 0xFF);
                int length;
                if ((b0 & b1 & 0x80) == 0) [[likely]] {
                    const uint32_t more = b0 >> 7; // a second byte follows
                    delta = int(((b0 & 0x7F) << (7 * more)) | (b1 & (0 - more)));
                    length = int(1 + more);
                } else {
                    delta = varIntAt(p, length);
                }
                word >>= 8 * length;
                const uint32_t first = uint32_t(word & 0xFF);
                const uint32_t statusByte = first >> 7;
                status = statusByte ? uint8_t(first) : status;
                word >>= 8 * statusByte;
                runningTime += uint32_t(delta);
                if ((status & 0xF0) == 0xF0) {
                    p += length + int(statusByte);
                    break;
                }
                const uint8_t type = status & 0xF0;
                const uint32_t oneByte = (type & 0xE0) == 0xC0;
                const uint8_t arg2 = uint8_t(word & 0xFF);
                const uint8_t arg3 = uint8_t(word >> 8 & (oneByte - 1));
                p += length + int(statusByte) + 2 - int(oneByte);
                channel(static_cast<int>(runningTime), delta, type, uint8_t((status & 0x0F) + 1), arg2, arg3);
            } while (p < stop);
            at = int(p - bytes);
            if ((status & 0xF0) != 0xF0)
                continue; // stopped after a channel event
        } else {
            delta = readVarInt(data, at);
            runningTime += uint32_t(delta);
            need(data, at, 1);
            if (data[at] & 0x80)
                status = data[at++];
            if ((status & 0xF0) != 0xF0) {
                const uint8_t type = status & 0xF0;
                const uint8_t arg2 = read8(data, at);
                const uint8_t arg3 = (type & 0xE0) == 0xC0 ? 0 : read8(data, at);
                channel(static_cast<int>(runningTime), delta, type, uint8_t((status & 0x0F) + 1), arg2, arg3);
                continue;
            }
        }
        at = otherEvent(data, at, status, static_cast<int>(runningTime), delta, sink);
    }
    position = at;
}

// walkEvents with the sink's channel() for the channel events, where a velocity-0 note-on comes
// as NoteOff.
template <class Sink> void scanEvents(Data data, int& position, long long chunkEnd, Sink& sink)
{
    walkEvents(
        data, position, chunkEnd,
        [&sink](int now, int delta, uint8_t type, uint8_t arg1, uint8_t arg2, uint8_t arg3) {
            if (type == uint8_t(MidiEventType::NoteOn) && arg3 == 0)
                type = uint8_t(MidiEventType::NoteOff);
            sink.channel(now, delta, type, arg1, arg2, arg3);
        },
        sink);
}

} // namespace Library::scan
