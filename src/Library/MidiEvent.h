// The records and enumerations of a parsed MIDI file: channel and decoded meta events, text events.
#pragma once

#include <cstdint>
#include <string>

namespace Library {

enum class MidiEventType : uint8_t {
    NoteOff = 128,
    NoteOn = 144,
    KeyAfterTouch = 160,
    ControlChange = 176,
    ProgramChange = 192,
    ChannelAfterTouch = 208,
    PitchBendChange = 224,
    MetaEvent = 255,
};

enum class ControlChangeType : uint8_t {
    BankSelect = 0,
    Modulation = 1,
    Volume = 7,
    Balance = 8,
    Pan = 10,
    Sustain = 64
};

enum class TextEventType : uint8_t { Text = 1, TrackName = 3, Lyric = 5 };

enum class MetaEventType : uint8_t { Tempo = 81, TimeSignature = 88, KeySignature = 89 };

enum class MidiTrackType : uint8_t { HandLeft = 0, HandRight = 1 };

// One channel event, or one of the three meta events the reader decodes (Type 255, Arg1 = meta type).
// The enumerations name common values only: the bytes carry whatever the file held.
struct MidiEvent {
    int CurrentTime = 0; // ticks from the start of the track, this event's delta included
    int Time = 0;        // this event's own delta time in ticks
    uint8_t Type = 0;
    uint8_t Arg1 = 0;
    uint8_t Arg2 = 0;
    uint8_t Arg3 = 0;

    Library::MidiEventType MidiEventType() const { return static_cast<Library::MidiEventType>(Type); }
    Library::MetaEventType MetaEventType() const { return static_cast<Library::MetaEventType>(Arg1); }
    int Channel() const { return Arg1; }
    int Note() const { return Arg2; }
    int Velocity() const { return Arg3; }
    Library::ControlChangeType ControlChangeType() const
    {
        return static_cast<Library::ControlChangeType>(Arg2);
    }
    int Value() const { return Arg3; }
};

// A text-class meta event (types 1 to 15); Value is 7-bit ASCII, other bytes read as '?'.
struct TextEvent {
    int CurrentTime = 0;
    int Time = 0;
    uint8_t Type = 0;
    std::string Value;

    Library::TextEventType TextEventType() const { return static_cast<Library::TextEventType>(Type); }
};

} // namespace Library
