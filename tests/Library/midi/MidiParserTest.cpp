// The chart builder: tempo, hands, beat grouping within a track, and the merge of all tracks.
#include "Library/MidiParser.h"
#include "Library/Crypto.h"
#include "Library/midi/SmfWriter.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

using namespace Library;
using smf::Bytes;
using smf::TrackBody;

namespace {

// At 120 BPM and 480 ticks a quarter one millisecond is 0.96 ticks; these files use 1000 ticks a
// quarter at 60 BPM instead, so one tick is exactly one millisecond.
Bytes msFile(std::vector<Bytes> noteTracks)
{
    // The tempo sits in a leading track without notes. The parser leaves such tracks out, so
    // parser.Tracks[0] is the first of noteTracks.
    std::vector<Bytes> tracks{TrackBody().tempoBpm(0, 60)};
    tracks.insert(tracks.end(), noteTracks.begin(), noteTracks.end());
    return smf::file(tracks, 1000);
}

// Builds a beat by hand for calling merge2Track directly. The note number serves as a label that
// tells which input beat a merged note came from.
Beat beatAt(double ms, int number)
{
    Beat b;
    b.CurrentTime = ms;
    Note n;
    n.Number = number;
    b.Notes.push_back(n);
    return b;
}

// A template because the chart yields BeatRef while merge2Track returns Beat. The order of the
// notes is kept, since the tests check whose notes come first.
template <class AnyBeat> std::vector<int> numbers(const AnyBeat& beat)
{
    std::vector<int> out;
    for (const Note& n : beat.Notes)
        out.push_back(n.Number);
    return out;
}

// The stream closes at the end of its statement, so the file is complete when the path is
// returned. Callers remove the file themselves.
std::string writeTemp(const std::string& name, const Bytes& data)
{
    std::string path = std::string(TAMBREL_BINARY_DIR) + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), long(data.size()));
    return path;
}

} // namespace

TEST(MidiParser, OneNoteTrackIsTheRightHandAndTheChart)
{
    // Three note-ons and one note-off: the note-off adds no beat, so the chart has three. With
    // 1000 ticks to a one-second quarter, the second beat is at 500 ms.
    MidiParser parser(
        msFile({TrackBody().noteOn(0, 45).noteOff(100, 45).noteOn(500, 39).noteOn(1000, 45, 77)}));
    EXPECT_EQ(parser.TempoBPM, 60);
    ASSERT_EQ(parser.Tracks.size(), 1u);
    EXPECT_EQ(parser.Tracks[0].TrackType, MidiTrackType::HandRight);
    ASSERT_EQ(parser.Beats.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(parser.Beats[i].IndexNote, i);
    EXPECT_DOUBLE_EQ(parser.Beats[1].CurrentTime, 500);
    EXPECT_EQ(parser.Beats[2].Notes[0].Velocity, 77);
    EXPECT_FALSE(parser.Beats[2].Notes[0].HideNote);
    EXPECT_EQ(parser.Beats[2].Notes[0].TrackType, MidiTrackType::HandRight);
}

TEST(MidiParser, HandsByNumberOfNoteTracks)
{
    struct Case {
        int tracks;
        std::vector<MidiTrackType> hands;
    };
    using H = MidiTrackType;
    // The hand depends on how many tracks have notes: one is the right hand, two are left then
    // right, and three or more are all left.
    for (const Case& c : std::vector<Case>{{1, {H::HandRight}},
                                           {2, {H::HandLeft, H::HandRight}},
                                           {3, {H::HandLeft, H::HandLeft, H::HandLeft}},
                                           {4, {H::HandLeft, H::HandLeft, H::HandLeft, H::HandLeft}}}) {
        std::vector<Bytes> tracks;
        // Notes a second apart are too far from each other to merge, so beat i belongs to track i.
        for (int i = 0; i < c.tracks; ++i)
            tracks.push_back(TrackBody().noteOn(uint32_t(i * 1000), uint8_t(60 + i)));
        // Were this track counted, the single right hand would turn into a left and right pair,
        // and the pair into three left hands.
        tracks.insert(tracks.begin() + 1, TrackBody().text(0, 3, "no notes")); // ignored
        MidiParser parser(msFile(tracks));
        ASSERT_EQ(parser.Tracks.size(), size_t(c.tracks));
        for (int i = 0; i < c.tracks; ++i) {
            EXPECT_EQ(parser.Tracks[i].TrackType, c.hands[i]) << c.tracks << " tracks, track " << i;
            ASSERT_GT(parser.Beats.size(), size_t(i));
            ASSERT_FALSE(parser.Beats[i].Notes.empty());
            EXPECT_EQ(parser.Beats[i].Notes[0].TrackType, c.hands[i]); // track i plays at i s
        }
    }
}

TEST(MidiParser, NotesCloserThan15MsFormOneBeat)
{
    struct Case {
        std::vector<uint32_t> ticks;
        std::vector<double> beats;
    };
    // A note is compared with the one before it, not with the start of the beat, so a chain can
    // run past 15 ms. In the third row 14 joins 0, 29 is exactly 15 after 14 and opens a new beat,
    // and 43 joins 29.
    for (const Case& c : std::vector<Case>{
             {{0, 10, 20, 30}, {0}}, // each note less than 15 ms after the one before
             {{0, 15}, {0, 15}},
             {{0, 14, 29, 43}, {0, 29}},
             {{100, 100, 100}, {100}},
         }) {
        TrackBody body;
        for (uint32_t t : c.ticks)
            body.noteOn(t, 60);
        MidiParser parser(msFile({body}));
        ASSERT_EQ(parser.Beats.size(), c.beats.size());
        for (size_t i = 0; i < c.beats.size(); ++i)
            EXPECT_DOUBLE_EQ(parser.Beats[i].CurrentTime, c.beats[i]);
        // Grouping must not lose notes, not even the three of equal pitch at the same tick.
        size_t notes = 0;
        for (const BeatRef b : parser.Beats)
            notes += b.Notes.size();
        EXPECT_EQ(notes, c.ticks.size());
    }
}

TEST(MidiParser, TicksToMilliseconds)
{
    struct Case {
        int bpm, division;
        uint32_t tick;
        double ms;
    };
    // The time is tick * 60000 / (bpm * division): 960 * 60000 / (120 * 480) = 1000. At 130 BPM
    // the exact quotient is 461.53846..., which would miss the 1e-9 tolerance; the expected time
    // has three decimals.
    for (const Case& c : std::vector<Case>{{120, 480, 960, 1000.0},
                                           {130, 480, 480, 461.538},
                                           {60, 96, 48, 500.0},
                                           {240, 480, 480, 250.0}}) {
        MidiParser parser(
            smf::file({TrackBody().tempoBpm(0, c.bpm).noteOn(0, 40).noteOn(c.tick, 45)}, c.division));
        EXPECT_EQ(parser.TempoBPM, c.bpm);
        ASSERT_EQ(parser.Beats.size(), 2u);
        EXPECT_NEAR(parser.Beats[1].CurrentTime, c.ms, 1e-9) << c.bpm << " BPM";
    }
}

TEST(MidiParser, TempoIsTheFirstWithZeroDelta)
{
    struct Case {
        const char* what;
        std::vector<Bytes> tracks;
        int tempo;
    };
    // A tempo counts if its delta is 0, in whichever track it stands, and it holds for the whole
    // song. A tempo with a delta above 0 is passed over, even when it is the only one, and
    // TempoBPM stays 0.
    for (const Case& c : std::vector<Case>{
             {"later change ignored", {TrackBody().tempoBpm(0, 100).tempoBpm(960, 200).noteOn(960, 45)}, 100},
             {"tempo in a later track", {TrackBody().noteOn(0, 45), TrackBody().tempoBpm(0, 90)}, 90},
             {"only a delayed tempo", {TrackBody().tempoBpm(10, 120).noteOn(480, 45).noteOn(960, 45)}, 0},
             {"no tempo at all", {TrackBody().noteOn(480, 45)}, 0},
         }) {
        MidiParser parser(smf::file(c.tracks));
        EXPECT_EQ(parser.TempoBPM, c.tempo) << c.what;
    }
    // With no usable tempo every note stands at 0 ms, so the song is one beat.
    MidiParser flat(smf::file({TrackBody().tempoBpm(10, 120).noteOn(480, 45).noteOn(960, 46)}));
    ASSERT_EQ(flat.Beats.size(), 1u);
    EXPECT_EQ(flat.Beats[0].CurrentTime, 0);
    EXPECT_EQ(flat.Beats[0].Notes.size(), 2u);
}

TEST(MidiParser, ZeroDivisionPutsEveryNoteAtZero)
{
    // The last argument sets the division to 0. It must not end in a division by zero or an
    // infinite time: tick 480 also lands on 0 ms and joins the first beat.
    MidiParser parser(smf::file({TrackBody().tempoBpm(0, 120).noteOn(0, 45).noteOn(480, 45)}, 0));
    ASSERT_EQ(parser.Beats.size(), 1u);
    EXPECT_EQ(parser.Beats[0].CurrentTime, 0);
}

TEST(MidiParser, TwoTracksMergeWithin50Ms)
{
    struct Case {
        uint32_t apart;
        std::vector<std::vector<int>> beats;
    };
    // The limit of 50 ms is inclusive. In a merged beat the second track's notes come first, hence
    // 71 before 70; beats left apart stay in time order.
    for (const Case& c :
         std::vector<Case>{{30, {{71, 70}}}, {50, {{71, 70}}}, {51, {{70}, {71}}}, {60, {{70}, {71}}}}) {
        MidiParser parser(msFile({TrackBody().noteOn(1000, 70), TrackBody().noteOn(1000 + c.apart, 71)}));
        ASSERT_EQ(parser.Beats.size(), c.beats.size()) << c.apart << " ms apart";
        for (size_t i = 0; i < c.beats.size(); ++i)
            EXPECT_EQ(numbers(parser.Beats[i]), c.beats[i]);
    }
    // The surviving beat keeps the second track's time.
    MidiParser parser(msFile({TrackBody().noteOn(1000, 70), TrackBody().noteOn(1030, 71)}));
    EXPECT_DOUBLE_EQ(parser.Beats[0].CurrentTime, 1030);
}

TEST(MidiParser, Merge2TrackBoundaries)
{
    struct Case {
        double second;
        size_t beats;
    };
    // The limit holds in both directions, so a beat of the second list may also be the earlier
    // one. A thousandth of a millisecond beyond 50 keeps the two apart.
    for (const Case& c : std::vector<Case>{{1050.0, 1}, {950.0, 1}, {1050.001, 2}, {949.999, 2}}) {
        std::vector<Beat> merged = MidiParser::merge2Track({beatAt(1000, 1)}, {beatAt(c.second, 2)});
        EXPECT_EQ(merged.size(), c.beats) << c.second;
    }
    // Each beat of second is used once: after merging with 1000, it cannot swallow 1040 as well.
    std::vector<Beat> merged = MidiParser::merge2Track({beatAt(1000, 1), beatAt(1040, 2)}, {beatAt(1020, 3)});
    // 1020 is 20 ms from both beats of the first list. It goes to the earlier one, and 1040 stays
    // alone with its own note.
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(numbers(merged[0]), (std::vector<int>{3, 1}));
    EXPECT_EQ(numbers(merged[1]), (std::vector<int>{2}));
    EXPECT_TRUE(MidiParser::merge2Track({}, {}).empty());
    // A beat without a partner is carried over, even when the first list is empty.
    EXPECT_EQ(MidiParser::merge2Track({}, {beatAt(5, 9)}).size(), 1u);
}

TEST(MidiParser, BeatsAreInTimeOrderAndLaterTracksRunOn)
{
    // The beats interleave and are at least 250 ms apart, so none merge and seven notes give seven
    // beats. The tracks end at different times, and the beats left over must still be added.
    MidiParser parser(msFile({
        TrackBody().noteOn(0, 1).noteOn(1000, 2),
        TrackBody().noteOn(500, 3).noteOn(2000, 4).noteOn(3000, 5),
        TrackBody().noteOn(250, 6).noteOn(4000, 7),
    }));
    std::vector<double> times;
    for (const BeatRef b : parser.Beats)
        times.push_back(b.CurrentTime);
    EXPECT_EQ(times, (std::vector<double>{0, 250, 500, 1000, 2000, 3000, 4000}));
    // IndexNote is the place in the finished chart, not in the track the beat came from.
    for (size_t i = 0; i < parser.Beats.size(); ++i)
        EXPECT_EQ(parser.Beats[i].IndexNote, int(i));
    // The tracks keep their hands; their beats now live in the chart.
    ASSERT_EQ(parser.Tracks.size(), 3u);
    EXPECT_EQ(parser.Tracks[2].TrackType, MidiTrackType::HandLeft);
}

TEST(MidiParser, NoNoteOnGivesAnEmptyChart)
{
    // The note-on has velocity 0 and so is read as a note-off. Without a real note-on the track is
    // dropped, and the chart is empty without an error.
    MidiParser parser(msFile({TrackBody().noteOn(0, 60, 0).noteOff(10, 60).text(20, 1, "x")}));
    EXPECT_TRUE(parser.Tracks.empty());
    EXPECT_TRUE(parser.Beats.empty());
}

TEST(MidiParser, FormatErrorsPassThrough)
{
    Bytes bad = msFile({TrackBody().noteOn(0, 45)});
    bad[0] = 'X';
    EXPECT_THROW(MidiParser parser(bad), MidiFormatError);
    // Built afresh, because the broken magic would otherwise raise the format error before the
    // missing last byte is noticed.
    bad = msFile({TrackBody().noteOn(0, 45)});
    bad.resize(bad.size() - 1);
    EXPECT_THROW(MidiParser parser(bad), MidiOutOfRangeError);
}

TEST(MidiParser, EncipheredFileIsDecipheredFirst)
{
    Bytes plain = msFile({TrackBody().noteOn(0, 45).noteOn(700, 39).noteOn(1400, 45)});
    std::optional<Bytes> cipher = Crypto::EncryptFromBytes(plain);
    // Must end the test on failure, as the optional is dereferenced next.
    ASSERT_TRUE(cipher.has_value());
    std::string path = writeTemp("parser-enciphered.mid", *cipher);
    // The second argument asks for deciphering before parsing; the plain file below is read
    // without it.
    MidiParser parser(path, true);
    std::remove(path.c_str());
    ASSERT_EQ(parser.Beats.size(), 3u);
    EXPECT_DOUBLE_EQ(parser.Beats[2].CurrentTime, 1400);

    std::string plainPath = writeTemp("parser-plain.mid", plain);
    MidiParser fromPlain(plainPath);
    std::remove(plainPath.c_str());
    EXPECT_EQ(fromPlain.Beats.size(), 3u);
}

TEST(MidiParser, FileThatDoesNotDecipherLeavesTheParserEmpty)
{
    // Capture has to start before the parser is built, since the message is logged during
    // construction.
    platform::Log::StartCapture();
    // A plain MIDI file read as enciphered: its length is no whole number of blocks.
    Bytes plain = msFile({TrackBody().noteOn(0, 45)});
    std::string path = writeTemp("parser-not-enciphered.mid", plain);
    // The failure is logged, not thrown: the constructor returns, and the checks below find tempo,
    // tracks and beats empty.
    MidiParser parser(path, true);
    std::remove(path.c_str());
    EXPECT_EQ(parser.TempoBPM, 0);
    EXPECT_TRUE(parser.Tracks.empty());
    EXPECT_TRUE(parser.Beats.empty());
    EXPECT_TRUE(platform::Log::Contains("Error: "));
    // The checks above are EXPECTs, which do not return early, so a failed one still lets the
    // capture be stopped.
    platform::Log::StopCapture();
}

TEST(MidiParser, ManyNotesOnFourTracks)
{
    // 200,000 note-ons, 50,000 a track, each track 7 ms off the one before and 100 ms between its
    // own notes: every beat of tracks 1..3 merges into a beat of the merged list so far.
    std::vector<Bytes> tracks;
    // The tracks start at 0, 7, 14 and 21 ms. Each fold joins beats 7 ms apart, while the nearest
    // wrong partner is over 90 ms away, so beats of different steps cannot mix.
    for (int t = 0; t < 4; ++t) {
        TrackBody body;
        for (uint32_t i = 0; i < 50000; ++i)
            body.noteOn(i * 100 + uint32_t(t) * 7, uint8_t(36 + t));
        tracks.push_back(body);
    }
    MidiParser parser(msFile(tracks));
    ASSERT_EQ(parser.Tracks.size(), 4u);
    ASSERT_EQ(parser.Beats.size(), 50000u);
    size_t notes = 0;
    // Fatal checks inside the loop stop at the first wrong beat instead of reporting up to 50,000
    // of them.
    for (size_t i = 0; i < parser.Beats.size(); ++i) {
        const BeatRef b = parser.Beats[i];
        notes += b.Notes.size();
        ASSERT_EQ(b.IndexNote, int(i));
        // The last track's beat survives each fold, so its time and its notes come first.
        ASSERT_DOUBLE_EQ(b.CurrentTime, double(i * 100 + 21));
        ASSERT_EQ(numbers(b), (std::vector<int>{39, 38, 37, 36}));
    }
    // 50,000 beats of four notes each: the merges dropped and doubled nothing.
    EXPECT_EQ(notes, 200000u);
}
