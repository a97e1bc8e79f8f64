// The MIDI reader: header checks, event decoding, running status, meta and text events, and the
// errors of malformed or truncated data.
#include "Library/MidiFile.h"
#include "Library/midi/SmfWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace Library;
using smf::Bytes;

namespace {

// Wraps one raw track body in a complete file and hands back its decoded track. The size check
// does not stop the test, but at(0) throws if no track came out, so callers get a decoded track or
// a failed test.
MidiTrack parseOne(const Bytes& body)
{
    MidiFile file(smf::file({body}));
    EXPECT_EQ(file.Tracks.size(), 1u);
    return file.Tracks.at(0);
}

// Catches the format error alone: an out-of-range error passes through and fails the calling test.
// A file that parses yields the marker text, which matches no expected message.
std::string formatError(const Bytes& data)
{
    try {
        MidiFile file(data);
    } catch (const MidiFormatError& e) {
        return e.what();
    }
    return "(no format error)";
}

} // namespace

TEST(MidiFile, HeaderChecksFailWithTheirMessages)
{
    // One valid file is copied and a few bytes changed per case. The header chunk takes bytes 0 to
    // 13 (length in 4 to 7, timing in 12 and 13), so the first track chunk starts at 14.
    Bytes good = smf::file({Bytes{}});
    Bytes badMagic = good;
    badMagic[3] = 'x';
    Bytes length7 = good;
    length7[7] = 7;
    Bytes smpte = good;
    // A set top bit in byte 12 marks SMPTE timing: 0xE7 is -25 as a signed byte, for 25 frames a
    // second, with 0x28 = 40 ticks a frame in the next byte.
    smpte[12] = 0xE7;
    smpte[13] = 0x28;
    Bytes badTrack = good;
    badTrack[14 + 3] = 'x';
    Bytes otherChunk = good;
    // A chunk of an unknown kind is rejected like a damaged track header; it is not skipped in
    // search of the next MTrk.
    std::copy_n("XFIH", 4, otherChunk.begin() + 14);
    struct Case {
        Bytes data;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {badMagic, "Invalid file header (expected MThd)"},
             {length7, "Invalid header length (expected 6)"},
             {smpte, "Invalid timing mode (SMPTE timecode not supported)"},
             {badTrack, "Invalid track header (expected MTrk)"},
             {otherChunk, "Invalid track header (expected MTrk)"},
         })
        EXPECT_EQ(formatError(c.data), c.message);
}

TEST(MidiFile, HeaderFieldsAreStored)
{
    // The arguments after the tracks are the division, 96, and the format, 2. Both tracks are
    // empty, yet each is kept and the second takes index 1 from its place in the file.
    MidiFile file(smf::file({Bytes{}, Bytes{}}, 96, 2));
    EXPECT_EQ(file.Format, 2);
    EXPECT_EQ(file.TracksCount, 2);
    EXPECT_EQ(file.TicksPerQuarterNote, 96);
    ASSERT_EQ(file.Tracks.size(), 2u);
    EXPECT_EQ(file.Tracks[1].Index, 1);
    EXPECT_EQ(file.Tracks[1].TrackType, MidiTrackType::HandLeft);
}

TEST(MidiFile, ChannelEvents)
{
    struct Case {
        Bytes body;
        MidiEvent expected;
    };
    // The status byte splits into Type, its high four bits, and Arg1, its low four bits plus one:
    // 0x93 gives 144 and channel 4, 0x8F gives 128 and channel 16. The data bytes follow in Arg2
    // and Arg3, and Arg3 is 0 where the message has one data byte.
    for (const Case& c : std::vector<Case>{
             {{0x00, 0x93, 0x3C, 0x40}, {0, 0, 144, 4, 60, 64}},
             {{0x00, 0x90, 0x3C, 0x00}, {0, 0, 128, 1, 60, 0}}, // note-on with velocity 0 is a note-off
             {{0x00, 0x8F, 0x3C, 0x22}, {0, 0, 128, 16, 60, 34}},
             {{0x00, 0xC5, 0x10}, {0, 0, 192, 6, 16, 0}}, // program change: one data byte
             {{0x00, 0xD2, 0x55}, {0, 0, 208, 3, 85, 0}}, // channel after-touch: one data byte
             {{0x00, 0xB0, 0x07, 0x64}, {0, 0, 176, 1, 7, 100}},
             {{0x00, 0xE0, 0x00, 0x40}, {0, 0, 224, 1, 0, 64}},
             {{0x00, 0x90, 0xC8, 0x40}, {0, 0, 144, 1, 200, 64}}, // data bytes with bit 7 are taken as data
         }) {
        MidiTrack track = parseOne(c.body);
        // An assertion that ends the test, since the next line indexes the vector.
        ASSERT_EQ(track.MidiEvents.size(), 1u);
        const MidiEvent& e = track.MidiEvents[0];
        EXPECT_EQ(e.Type, c.expected.Type);
        EXPECT_EQ(e.Arg1, c.expected.Arg1);
        EXPECT_EQ(e.Arg2, c.expected.Arg2);
        EXPECT_EQ(e.Arg3, c.expected.Arg3);
    }
}

TEST(MidiFile, ViewsReadTheArguments)
{
    // The views share fields and do not look at the type: Note() and ControlChangeType() both read
    // Arg2, Velocity() and Value() both read Arg3. So Note() on this control change answers 7, the
    // controller number.
    MidiEvent e{10, 5, 176, 3, 7, 99};
    EXPECT_EQ(e.MidiEventType(), MidiEventType::ControlChange);
    EXPECT_EQ(e.Channel(), 3);
    EXPECT_EQ(e.ControlChangeType(), ControlChangeType::Volume);
    EXPECT_EQ(e.Value(), 99);
    EXPECT_EQ(e.Note(), 7);
    EXPECT_EQ(e.Velocity(), 99);
    TextEvent t{0, 0, 3, "Piano"};
    EXPECT_EQ(t.TextEventType(), TextEventType::TrackName);
}

TEST(MidiFile, RunningStatusRepeatsTheLastKind)
{
    // The second and third events leave out the status byte. 0x3E has bit 7 clear, so it is taken
    // as the first data byte of another 0x90 message.
    MidiTrack track = parseOne({0x00, 0x90, 0x3C, 0x40, 0x00, 0x3E, 0x40, 0x10, 0x3E, 0x00});
    ASSERT_EQ(track.MidiEvents.size(), 3u);
    EXPECT_EQ(track.MidiEvents[1].Type, 144);
    EXPECT_EQ(track.MidiEvents[1].Arg1, 1);
    EXPECT_EQ(track.MidiEvents[1].Arg2, 0x3E);
    // The velocity-0 rule holds under running status too: the repeated 0x90 with velocity 0
    // becomes type 128. Its delta of 0x10 puts it at tick 16.
    EXPECT_EQ(track.MidiEvents[2].Type, 128);
    EXPECT_EQ(track.MidiEvents[2].CurrentTime, 16);
}

TEST(MidiFile, RunningStatusSurvivesMetaAndSysex)
{
    // After a meta event, a byte without bit 7 is read as the next meta type; after sysex, as
    // another sysex length.
    MidiTrack meta = parseOne({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x03, 0x02, 'h', 'i'});
    // The one MidiEvent is the tempo. The 0x03 after the next delta is then read as meta type 3, a
    // text of length 2.
    ASSERT_EQ(meta.MidiEvents.size(), 1u);
    ASSERT_EQ(meta.TextEvents.size(), 1u);
    EXPECT_EQ(meta.TextEvents[0].Value, "hi");
    MidiTrack sysex = parseOne({0x00, 0xF0, 0x02, 0x11, 0xF7, 0x00, 0x01, 0x22, 0x00, 0x90, 0x30, 0x50});
    // The second sysex has no status byte: 0x01 is its length and 0x22 its content. Both sysex
    // events are dropped, and the note with its own status is what remains.
    ASSERT_EQ(sysex.MidiEvents.size(), 1u);
    EXPECT_EQ(sysex.MidiEvents[0].Arg2, 0x30);
}

TEST(MidiFile, BeforeAnyStatusTheRunningStatusIsZero)
{
    // The first event has no status to repeat. It is not an error: a status of 0 splits into type
    // 0 and channel 0 + 1 = 1, and the two bytes are still taken as data.
    MidiTrack track = parseOne({0x00, 0x3C, 0x40});
    ASSERT_EQ(track.MidiEvents.size(), 1u);
    EXPECT_EQ(track.MidiEvents[0].Type, 0);
    EXPECT_EQ(track.MidiEvents[0].Arg1, 1);
    EXPECT_EQ(track.MidiEvents[0].Arg2, 0x3C);
}

TEST(MidiFile, DecodedMetaEvents)
{
    struct Case {
        Bytes event; // after the delta
        uint8_t arg1, arg2, arg3;
    };
    // Arg1 holds the meta type (0x51 = 81, 0x58 = 88, 0x59 = 89). A tempo becomes beats per
    // minute, 60,000,000 / 500,000 = 120, and keeps its low 8 bits, so 600 - 512 = 88. A time
    // signature stores its denominator as a power of two, so 3 gives 8; its last two bytes are
    // dropped. A key signature keeps its raw bytes.
    for (const Case& c : std::vector<Case>{
             {{0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, 81, 120, 0}, // 500000 us
             {{0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}, 81, 240, 0}, // 250000 us
             {{0xFF, 0x51, 0x03, 0x01, 0x86, 0xA0}, 81, 88, 0},  // 100000 us: 600 wraps to 88
             {{0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}, 81, 0, 0},   // zero tempo: no beats per minute
             {{0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}, 81, 60, 0},  // 1000000 us
             {{0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08}, 88, 6, 8},
             {{0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08}, 88, 3, 4},
             {{0xFF, 0x58, 0x04, 0x03, 0x08, 0x18, 0x08}, 88, 3, 0}, // 2^8 kept to 8 bits
             {{0xFF, 0x58, 0x04, 0x03, 0xFF, 0x18, 0x08}, 88, 3, 0},
             {{0xFF, 0x59, 0x02, 0xFD, 0x01}, 89, 0xFD, 1},
         }) {
        // A delta of 5, so that the Time check below can tell a stored delta from a zero default.
        Bytes body{0x05};
        body.insert(body.end(), c.event.begin(), c.event.end());
        body.insert(body.end(), {0x00, 0x91, 0x40, 0x41}); // a following event proves the advance
        MidiTrack track = parseOne(body);
        ASSERT_EQ(track.MidiEvents.size(), 2u);
        const MidiEvent& e = track.MidiEvents[0];
        EXPECT_EQ(e.Type, 255);
        EXPECT_EQ(e.Time, 5);
        EXPECT_EQ(e.Arg1, c.arg1);
        EXPECT_EQ(e.Arg2, c.arg2);
        EXPECT_EQ(e.Arg3, c.arg3);
        EXPECT_EQ(track.MidiEvents[1].Type, 144);
        EXPECT_EQ(track.MidiEvents[1].Arg2, 0x40);
    }
}

TEST(MidiFile, OtherEventsAreSkippedWithoutTrace)
{
    struct Case {
        const char* what;
        Bytes event;
    };
    // Each row is followed by a note. Had the reader skipped too few or too many bytes, that note
    // would come out wrong or be joined by stray events, so a single event of type 144 shows the
    // skip was exact.
    for (const Case& c : std::vector<Case>{
             {"end of track", {0xFF, 0x2F, 0x00}},
             {"sequence number", {0xFF, 0x00, 0x02, 0x00, 0x07}},
             {"channel prefix", {0xFF, 0x20, 0x01, 0x03}},
             {"SMPTE offset", {0xFF, 0x54, 0x05, 1, 2, 3, 4, 5}},
             {"sequencer specific", {0xFF, 0x7F, 0x03, 1, 2, 3}},
             {"sysex", {0xF0, 0x03, 0x7E, 0x7F, 0xF7}},
             {"sysex escape", {0xF7, 0x02, 0x01, 0x02}},
             {"song select", {0xF3, 0x05}},
             {"tune request", {0xF6, 0x00}},
         }) {
        Bytes body{0x00};
        body.insert(body.end(), c.event.begin(), c.event.end());
        body.insert(body.end(), {0x00, 0x90, 0x40, 0x41});
        MidiTrack track = parseOne(body);
        ASSERT_EQ(track.MidiEvents.size(), 1u) << c.what;
        EXPECT_EQ(track.MidiEvents[0].Type, 144) << c.what;
        EXPECT_TRUE(track.TextEvents.empty()) << c.what;
    }
}

TEST(MidiFile, TextEvents)
{
    // 300 is above 127, so the length needs two bytes: 0x82 0x2C, which is 2 * 128 + 44. The
    // differing last letter shows up a text that is cut one short.
    std::string longText(300, 'a');
    longText[299] = 'z';
    MidiTrack track =
        parseOne(smf::TrackBody().text(0, 3, "Piano").text(10, 1, longText).text(12, 15, "x").noteOn(20, 60));
    ASSERT_EQ(track.TextEvents.size(), 3u);
    EXPECT_EQ(track.TextEvents[0].Type, 3);
    EXPECT_EQ(track.TextEvents[0].Value, "Piano");
    EXPECT_EQ(track.TextEvents[1].Value, longText);
    EXPECT_EQ(track.TextEvents[1].CurrentTime, 10);
    EXPECT_EQ(track.TextEvents[2].Type, 15);
    // Ticks passed to the writer are absolute, while Time is the delta: 12 - 10 = 2. Text events
    // advance the same clock as notes, so the note below stands at 20.
    EXPECT_EQ(track.TextEvents[2].Time, 2);
    ASSERT_EQ(track.MidiEvents.size(), 1u);
    EXPECT_EQ(track.MidiEvents[0].CurrentTime, 20);
}

TEST(MidiFile, TextBytesAbove127ReadAsQuestionMarks)
{
    // The two high bytes are one accented letter in UTF-8. The reader works byte by byte, so they
    // become two question marks and the text keeps its length of 4.
    MidiTrack track = parseOne({0x00, 0xFF, 0x05, 0x04, 'L', 0xC3, 0xA9, 'a'});
    ASSERT_EQ(track.TextEvents.size(), 1u);
    EXPECT_EQ(track.TextEvents[0].Value, "L??a");
}

TEST(MidiFile, DeltaTimesAccumulate)
{
    MidiTrack track =
        parseOne({0x7F, 0x90, 0x3C, 0x40, 0x81, 0x00, 0x3C, 0x40, 0x81, 0x80, 0x00, 0x3C, 0x40});
    ASSERT_EQ(track.MidiEvents.size(), 3u);
    struct Expect {
        int time, current;
    };
    // The deltas are 0x7F = 127, 0x81 0x00 = 1 * 128 and 0x81 0x80 0x00 = 1 * 16384. Their running
    // sums are 127, 255 and 16639.
    std::vector<Expect> expected{{127, 127}, {128, 255}, {16384, 16639}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(track.MidiEvents[i].Time, expected[i].time);
        EXPECT_EQ(track.MidiEvents[i].CurrentTime, expected[i].current);
    }
}

TEST(MidiFile, EmptyTrackAndTrailingBytes)
{
    Bytes data = smf::file({Bytes{}, smf::TrackBody().noteOn(0, 60)});
    // The header's track count ends the reading, so bytes after the second track are ignored
    // instead of being tested for MTrk.
    data.insert(data.end(), {'J', 'U', 'N', 'K', 0xFF, 0xFF});
    MidiFile file(data);
    ASSERT_EQ(file.Tracks.size(), 2u);
    EXPECT_TRUE(file.Tracks[0].MidiEvents.empty());
    EXPECT_TRUE(file.Tracks[0].TextEvents.empty());
    EXPECT_EQ(file.Tracks[1].MidiEvents.size(), 1u);
}

TEST(MidiFile, ParseTrackLeavesPositionAfterTheChunk)
{
    Bytes data = smf::file({smf::TrackBody().noteOn(0, 60).endOfTrack(), Bytes{}});
    // The position goes in and comes out: 14 is where the first track chunk begins, its MTrk
    // header included. The index 7 is the caller's and is stored as given.
    int position = 14;
    MidiTrack track = MidiFile::ParseTrack(7, data, position);
    EXPECT_EQ(track.Index, 7);
    // The second track is empty, so its 8-byte chunk header is all that is left after the first.
    EXPECT_EQ(position, int(data.size()) - 8);
}

TEST(MidiFile, Readers)
{
    Bytes data{0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    int p = 0;
    // Each reader advances p by the bytes it used, which is why Read8 then finds the 0xFF at index
    // 2.
    EXPECT_EQ(MidiFile::Reader::Read16(data, p), 0x1234);
    EXPECT_EQ(MidiFile::Reader::Read8(data, p), 0xFF);
    p = 2;
    // The four bytes fill a signed 32-bit value, so all bits set reads as -1.
    EXPECT_EQ(MidiFile::Reader::Read32(data, p), -1);
    EXPECT_EQ(p, 6);
    // A variable-length quantity stops after four bytes even when the fourth has bit 7 set.
    p = 2;
    // Each byte gives 7 bits, so four bytes of 0xFF make 28 set bits.
    EXPECT_EQ(MidiFile::Reader::ReadVarInt(data, p), 0x0FFFFFFF);
    EXPECT_EQ(p, 6);
    struct Case {
        Bytes bytes;
        int value;
    };
    // The last row has the largest first group: 0x40 shifted left by 21 is 0x08000000. The
    // position must end just past the bytes used.
    for (const Case& c : std::vector<Case>{{{0x00}, 0},
                                           {{0x7F}, 127},
                                           {{0x81, 0x00}, 128},
                                           {{0x81, 0x80, 0x00}, 16384},
                                           {{0xC0, 0x80, 0x80, 0x00}, 0x08000000}}) {
        int q = 0;
        EXPECT_EQ(MidiFile::Reader::ReadVarInt(c.bytes, q), c.value);
        EXPECT_EQ(q, int(c.bytes.size()));
    }
}

TEST(MidiFile, DataEndingEarlyIsAnOutOfRangeError)
{
    Bytes shortTrack = smf::header(1, 1, 480);
    Bytes c = smf::chunk(smf::TrackBody().noteOn(0, 60));
    // Byte 7 is the low byte of the chunk's big-endian length.
    c[7] = 40; // announces more bytes than follow
    shortTrack.insert(shortTrack.end(), c.begin(), c.end());
    struct Case {
        const char* what;
        Bytes data;
    };
    // Every row is well formed up to the point where its data runs out, so the out-of-range error
    // is expected and a format error would fail. The lone 0x81 has bit 7 set, promising another
    // byte that does not come.
    for (const Case& k : std::vector<Case>{
             {"empty", {}},
             {"header only", {'M', 'T', 'h', 'd'}},
             {"more tracks than chunks", smf::header(1, 3, 480)},
             {"chunk length too long", shortTrack},
             {"text longer than the data", smf::file({Bytes{0x00, 0xFF, 0x01, 0x7F, 'a'}})},
             {"sysex longer than the data", smf::file({Bytes{0x00, 0xF0, 0x7F, 0x01}})},
             {"tempo cut short", smf::file({Bytes{0x00, 0xFF, 0x51, 0x03, 0x07}})},
             {"note cut short", smf::file({Bytes{0x00, 0x90, 0x3C}})},
             {"delta cut short", smf::file({Bytes{0x81}})},
         })
        EXPECT_THROW(MidiFile file(k.data), MidiOutOfRangeError) << k.what;
}

TEST(MidiFile, EveryTruncationEndsInAReaderError)
{
    // Mixes tempo, text, notes and sysex over two tracks, so that the cuts fall inside headers,
    // lengths, deltas and event data alike.
    Bytes full =
        smf::file({smf::TrackBody().tempoBpm(0, 120).text(0, 3, "Lead").noteOn(0, 60).noteOff(480, 60),
                   smf::TrackBody().raw({0x00, 0xF0, 0x02, 0x01, 0xF7}).noteOn(10, 45).endOfTrack()});
    // The whole file must parse first; otherwise the errors below would prove nothing about the
    // cuts.
    EXPECT_NO_THROW(MidiFile file(full));
    for (size_t n = 0; n < full.size(); ++n) {
        Bytes cut(full.begin(), full.begin() + long(n));
        try {
            // Any other exception type is not caught here and fails the test.
            MidiFile file(cut);
            ADD_FAILURE() << "a file cut to " << n << " bytes parsed";
        } catch (const MidiOutOfRangeError&) {
        } catch (const MidiFormatError&) {
        }
    }
}

TEST(MidiFile, StreamAndPathReadTheSameFile)
{
    // Large enough to need several 16 KB reads from the stream.
    smf::TrackBody body;
    for (uint32_t i = 0; i < 12000; ++i)
        body.noteOn(i * 10, uint8_t(i % 128), 90);
    Bytes data = smf::file({body});
    // Guards the premise of the test: more than 32,768 bytes cannot fit in two 16 KB reads.
    ASSERT_GT(data.size(), 16384u * 2);

    MidiFile fromBytes(data);
    std::istringstream stream(std::string(data.begin(), data.end()));
    MidiFile fromStream(stream);
    std::string path = std::string(TAMBREL_BINARY_DIR) + "/midi-reader-test.mid";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before fromPath opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), long(data.size()));
    MidiFile fromPath(path);
    // Removed before the checks, because a failing ASSERT returns at once and would leave the file
    // behind.
    std::remove(path.c_str());

    for (const MidiFile* f : {&fromStream, &fromPath}) {
        ASSERT_EQ(f->Tracks.size(), 1u);
        ASSERT_EQ(f->Tracks[0].MidiEvents.size(), 12000u);
        // The last event depends on every delta before it, so a byte lost or doubled between two
        // reads would shift it. It is note 11999 % 128 = 95 at tick 119,990.
        EXPECT_EQ(f->Tracks[0].MidiEvents.back().CurrentTime,
                  fromBytes.Tracks[0].MidiEvents.back().CurrentTime);
        EXPECT_EQ(f->Tracks[0].MidiEvents.back().Arg2, fromBytes.Tracks[0].MidiEvents.back().Arg2);
    }
}

TEST(MidiFile, MissingFileIsAFileError)
{
    // A file that cannot be opened has its own error type, apart from the two that report bad
    // content.
    EXPECT_THROW(MidiFile file(std::string("/nonexistent/song.mid")), MidiFileError);
}
