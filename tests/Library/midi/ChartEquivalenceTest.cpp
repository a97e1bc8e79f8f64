// The chart the constructors build (note-ons read straight from the bytes, merged in log time per
// beat) against the step-by-step build: getTracks, then merge2Track folded over the tracks one by
// one. They must agree beat by beat and note by note on every shape of file.
#include "Library/MidiParser.h"
#include "Library/midi/SmfWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace Library;
using smf::Bytes;
using smf::TrackBody;

namespace {

struct Lcg {
    uint32_t state;
    uint32_t below(uint32_t n)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }
};

// The fold exactly as the chart rules put it: the first track's beats, then each further track
// merged in as merge2Track's second list.
std::vector<Beat> foldedChart(const MidiFile& file)
{
    std::vector<Track> tracks = MidiParser::getTracks(file, MidiParser::getTempo(file));
    std::vector<Beat> chart;
    if (!tracks.empty()) {
        chart = tracks[0].Beats;
        for (size_t k = 1; k < tracks.size(); ++k)
            chart = MidiParser::merge2Track(std::move(chart), tracks[k].Beats);
    }
    for (size_t i = 0; i < chart.size(); ++i)
        chart[i].IndexNote = int(i);
    return chart;
}

::testing::AssertionResult sameChart(const BeatList& got, const std::vector<Beat>& expected)
{
    if (got.size() != expected.size())
        return ::testing::AssertionFailure() << got.size() << " beats, expected " << expected.size();
    for (size_t i = 0; i < expected.size(); ++i) {
        const BeatRef b = got[i];
        const Beat& e = expected[i];
        if (b.IndexNote != e.IndexNote || b.CurrentTime != e.CurrentTime || b.Notes.size() != e.Notes.size())
            return ::testing::AssertionFailure()
                   << "beat " << i << ": " << b.CurrentTime << " ms with " << b.Notes.size()
                   << " notes, expected " << e.CurrentTime << " ms with " << e.Notes.size();
        for (size_t n = 0; n < e.Notes.size(); ++n) {
            const Note a = b.Notes[n];
            const Note& x = e.Notes[n];
            if (a.Number != x.Number || a.Velocity != x.Velocity || a.HideNote != x.HideNote ||
                a.TrackType != x.TrackType)
                return ::testing::AssertionFailure() << "beat " << i << " note " << n << ": key " << a.Number
                                                     << ", expected key " << x.Number;
        }
    }
    return ::testing::AssertionSuccess();
}

// Every way into the chart gives the fold's chart and the fold's hands.
void expectEveryPathAgrees(const Bytes& data, const std::string& what)
{
    SCOPED_TRACE(what);
    const MidiFile file(data);
    const std::vector<Beat> expected = foldedChart(file);

    MidiParser parser(data);
    EXPECT_TRUE(sameChart(parser.Beats, expected));
    std::vector<Track> stepTracks = MidiParser::getTracks(file, MidiParser::getTempo(file));
    ASSERT_EQ(parser.Tracks.size(), stepTracks.size());
    for (size_t k = 0; k < stepTracks.size(); ++k)
        EXPECT_EQ(parser.Tracks[k].TrackType, stepTracks[k].TrackType);
    EXPECT_TRUE(sameChart(parser.Beats, MidiParser::mergeTracks(stepTracks)));

    std::istringstream stream(std::string(data.begin(), data.end()));
    EXPECT_TRUE(sameChart(MidiParser(stream).Beats, expected));
    parser.detectTrack(file);
    EXPECT_TRUE(sameChart(parser.Beats, expected));
}

// A file of random note tracks. Gaps come from steps, so near-boundary values (14/15 ms within a
// track, 50/51 ms between tracks) are common; other events sit among the notes.
struct Shape {
    const char* name;
    int rounds;
    uint32_t minTracks, maxTracks; // note tracks
    uint32_t maxNotes;             // a track holds 1..maxNotes note events
    std::vector<uint32_t> steps;   // ms between a track's note events
    uint32_t spread;               // where a track may start, in ms
    enum { TempoFirst, TempoLast, NoTempo } tempo = TempoFirst;
};

Bytes randomFile(const Shape& shape, Lcg& rng)
{
    std::vector<Bytes> tracks;
    if (shape.tempo == Shape::TempoFirst)
        tracks.push_back(TrackBody().tempoBpm(0, 60)); // 1000 ticks a quarter: 1 tick = 1 ms
    const uint32_t count = shape.minTracks + rng.below(shape.maxTracks - shape.minTracks + 1);
    for (uint32_t t = 0; t < count; ++t) {
        TrackBody body;
        if (rng.below(8) == 0)
            body.text(0, 3, "lead");
        uint32_t tick = rng.below(shape.spread + 1);
        const uint32_t notes = 1 + rng.below(shape.maxNotes);
        for (uint32_t n = 0; n < notes; ++n) {
            tick += shape.steps[rng.below(uint32_t(shape.steps.size()))];
            const uint32_t kind = rng.below(20);
            if (kind == 0)
                body.noteOff(tick, uint8_t(rng.below(128)));
            else if (kind == 1)
                body.at(tick).raw({0xB0, 7, uint8_t(rng.below(128))});
            else // velocity 0 now and then: read as a note-off
                body.noteOn(tick, uint8_t(rng.below(128)),
                            uint8_t(rng.below(6) == 0 ? 0 : 1 + rng.below(127)));
        }
        tracks.push_back(body);
        if (rng.below(10) == 0)
            tracks.push_back(TrackBody().text(0, 1, "no notes here"));
    }
    // After the notes are read, the tempo still times them all.
    if (shape.tempo == Shape::TempoLast)
        tracks.push_back(TrackBody().tempoBpm(0, 60));
    return smf::file(tracks, 1000);
}

} // namespace

TEST(ChartEquivalence, RandomFilesOfManyShapes)
{
    const std::vector<uint32_t> boundaries{0, 5, 10, 14, 15, 16, 30, 35, 49, 50, 51, 60, 200};
    const std::vector<Shape> shapes{
        {"few tracks near the windows", 150, 1, 6, 120, boundaries, 100},
        {"dense overlapping tracks", 80, 2, 12, 200, {0, 3, 8, 20, 26, 40, 45, 52, 70}, 300},
        {"hundreds of short tracks", 20, 100, 600, 12, boundaries, 5000},
        {"thousands of tracks", 4, 2000, 4000, 6, {20, 49, 50, 51, 90, 400}, 20000},
        {"thousands of tracks on one moment", 3, 1000, 3000, 3, {0, 1, 50, 51}, 60},
        {"tempo in the last track", 60, 1, 40, 80, boundaries, 2000, Shape::TempoLast},
        {"no tempo: every note at 0 ms", 20, 1, 300, 20, boundaries, 1000, Shape::NoTempo},
    };
    Lcg rng{2718};
    for (const Shape& shape : shapes)
        for (int round = 0; round < shape.rounds; ++round)
            expectEveryPathAgrees(randomFile(shape, rng),
                                  std::string(shape.name) + ", round " + std::to_string(round));
}

TEST(ChartEquivalence, TicksAWindowApartUnderAnyTempoAndDivision)
{
    // Times are rounded products of a tick and the milliseconds per tick, so notes the 15 ms or
    // 50 ms windows' length in ticks apart fall on either side of a window depending on where
    // they are in the song, the more so far into it. Tracks of such distances, at every kind of
    // tempo and division, from the start and from a quarter of the 32-bit tick range on.
    Lcg rng{1618};
    const std::vector<int> divisions{1, 7, 24, 96, 384, 480, 960, 1000, 32767};
    for (int round = 0; round < 160; ++round) {
        const int bpm = round < 40 ? 120 : 1 + int(rng.below(255));
        const int division = divisions[rng.below(uint32_t(divisions.size()))];
        const double msPerTick = double(60000000 / bpm) / 1000 / division;
        std::vector<uint32_t> steps{0, 1};
        for (const double window : {15.0, 50.0}) {
            const int64_t ticks = int64_t(window / msPerTick);
            for (int64_t d = ticks - 2; d <= ticks + 2; ++d)
                if (d > 0 && d < (1 << 20))
                    steps.push_back(uint32_t(d));
        }
        std::vector<Bytes> tracks{TrackBody().tempoBpm(0, bpm)};
        const uint32_t count = 1 + rng.below(12);
        const bool farIn = round % 2 == 1;
        for (uint32_t t = 0; t < count; ++t) {
            TrackBody body;
            uint32_t tick = 0;
            // A delta holds at most 28 bits: far into the song is reached with controllers.
            for (int jump = 0; farIn && jump < 4; ++jump)
                body.at(tick += (1u << 28) - 1 - rng.below(1000)).raw({0xB0, 7, 100});
            for (uint32_t n = 0, notes = 1 + rng.below(60); n < notes; ++n)
                body.noteOn(tick += steps[rng.below(uint32_t(steps.size()))], uint8_t(rng.below(128)));
            tracks.push_back(body);
        }
        expectEveryPathAgrees(smf::file(tracks, division), std::to_string(bpm) + " BPM, " +
                                                               std::to_string(division) + " ticks a quarter" +
                                                               (farIn ? ", far in" : ""));
    }
}

TEST(ChartEquivalence, LaterTracksPullBeatsBackInTime)
{
    // Track 1 at 0 and 20 ms, track 2 at 50 ms: the 0 ms beat merges into the 50 ms one, which
    // keeps track 2's time, and the 20 ms beat follows it, so the chart steps back in time.
    const Bytes data = smf::file(
        {TrackBody().tempoBpm(0, 60), TrackBody().noteOn(0, 1).noteOn(20, 2), TrackBody().noteOn(50, 3)},
        1000);
    expectEveryPathAgrees(data, "pulled back");
    MidiParser parser(data);
    std::vector<double> times;
    for (const BeatRef b : parser.Beats)
        times.push_back(b.CurrentTime);
    EXPECT_EQ(times, (std::vector<double>{50, 20}));
}

TEST(ChartEquivalence, DemoSongsAndFuzzInputs)
{
    int files = 0;
    for (const char* folder : {"/assets/songs", "/fuzz/midi/corpus", "/fuzz/midi/regressions"}) {
        const std::filesystem::path dir = std::string(TAMBREL_SOURCE_DIR) + folder;
        if (!std::filesystem::exists(dir))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() == ".mp3" || entry.path().extension() == ".png")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            try {
                MidiFile check(data);
            } catch (const std::exception&) {
                // A reader error: the chart path must fail with the same kind of error.
                EXPECT_ANY_THROW(MidiParser parser(data)) << entry.path();
                continue;
            }
            ++files;
            expectEveryPathAgrees(data, entry.path().string());
        }
    }
    EXPECT_GE(files, 6);
}

namespace {

// What reading the bytes gives: the error's message, or "chart" when they read.
template <class Reader> std::string outcome(const Bytes& data)
{
    try {
        Reader read(data);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "chart";
}

} // namespace

TEST(ChartEquivalence, EveryCutOfAFileEndsAlikeOnBothPaths)
{
    // Events of every kind and length, so cuts fall inside deltas of one to four bytes, running
    // status, program changes, text, tempo and system-exclusive data, both where the scanner
    // reads unchecked and within the last bytes, where it checks every read.
    const Bytes full = smf::file({TrackBody().tempoBpm(0, 60).text(0, 3, "tempo track").noteOn(200, 45),
                                  TrackBody()
                                      .noteOn(0, 60)
                                      .raw({0x81, 0x00, 0x3E, 0x40}) // two-byte delta under running status
                                      .raw({0x81, 0x80, 0x00, 0xC1, 0x10}) // three-byte delta, program change
                                      .raw({0x00, 0xF0, 0x03, 0x01, 0x02, 0xF7}) // system exclusive
                                      .raw({0xFF, 0xFF, 0xFF, 0x7F, 0x91, 0x30, 0x50})
                                      .raw({0x00, 0xFF, 0x01, 0x02, 'h', 'i'})
                                      .raw({0x05, 0x91, 0x31, 0x00, 0x05, 0x32, 0x51})},
                                 1000);
    ASSERT_EQ(outcome<MidiFile>(full), "chart");
    for (size_t n = 0; n <= full.size(); ++n) {
        const Bytes cut(full.begin(), full.begin() + long(n));
        const std::string expected = outcome<MidiFile>(cut);
        EXPECT_EQ(outcome<MidiParser>(cut), expected) << "cut to " << n << " bytes";
        if (expected == "chart")
            expectEveryPathAgrees(cut, "cut to " + std::to_string(n) + " bytes");
    }
}

TEST(ChartEquivalence, DeltaTimesOfEveryLengthReadAlikeAtAnyPlace)
{
    struct Case {
        Bytes delta;
        int ticks;
    };
    const std::vector<Case> cases{
        {{0x00}, 0},
        {{0x7F}, 127},
        {{0x81, 0x00}, 128},
        {{0xFF, 0x7F}, 16383},
        {{0x81, 0x80, 0x00}, 16384},
        {{0xFF, 0xFF, 0x7F}, 2097151},
        {{0x81, 0x80, 0x80, 0x00}, 2097152},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF},
        {{0x81, 0x81, 0x81, 0x81}, 0x00204081}, // four bytes end the number even with bit 7 set
    };
    for (const Case& c : cases) {
        // The same event opens the track, far from the end of the data, and closes it, within its
        // last bytes; notes in between keep the two apart.
        Bytes body = c.delta;
        body.insert(body.end(), {0x90, 0x3C, 0x40});
        for (int i = 0; i < 6; ++i)
            body.insert(body.end(), {0x10, 0x3D, 0x41});
        body.insert(body.end(), c.delta.begin(), c.delta.end());
        body.insert(body.end(), {0x3E, 0x42});
        const Bytes data = smf::file({TrackBody().tempoBpm(0, 60), body}, 1000);

        const MidiFile file(data);
        const std::vector<MidiEvent>& events = file.Tracks[1].MidiEvents;
        ASSERT_EQ(events.size(), 8u);
        EXPECT_EQ(events.front().Time, c.ticks) << c.ticks;
        EXPECT_EQ(events.back().Time, c.ticks) << c.ticks;
        EXPECT_EQ(events.back().CurrentTime, 2 * c.ticks + 6 * 16) << c.ticks;
        expectEveryPathAgrees(data, "delta of " + std::to_string(c.ticks) + " ticks");
    }
}
