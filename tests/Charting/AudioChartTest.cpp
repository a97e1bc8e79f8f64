// ChartAudioFile end to end: a song made in the test is decoded, analysed and written as
// a chart that the game's reader lays out with its landings on the song's beats.
#include "Charting/AudioChart.h"
#include "Charting/AudioDecoder.h"
#include "Charting/ChartMidi.h"
#include "Charting/ChartPlan.h"
#include "Charting/OnsetFit.h"
#include "Charting/SongSynth.h"
#include "Library/MidiParser.h"
#include "platform/json/JSONNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Gives a path in the build tree and creates the folder on first use. Nothing is deleted
// afterwards, so tests need file names of their own, and the "no-such-song" names must never be
// written by any test.
std::string scratch(const std::string& name)
{
    const fs::path dir = fs::path(TAMBREL_BINARY_DIR) / "tests" / "Charting" / "scratch";
    fs::create_directories(dir);
    return (dir / name).string();
}

// Reads the landings back from a parsed chart, in seconds and in the order of its beats. A beat
// counts once however many landing notes it holds, which is what lets the tests compare the size
// with the report's count.
std::vector<double> landingTimes(const Library::MidiParser& chart)
{
    std::vector<double> out;
    for (size_t i = 0; i < chart.Beats.size(); ++i)
        for (const auto& note : chart.Beats[i].Notes)
            if (note.Number == Charting::LandingKey) {
                // CurrentTime is in milliseconds: 2500 becomes 2.5.
                out.push_back(chart.Beats[i].CurrentTime / 1000);
                break;
            }
    return out;
}

// Checks the report against the song that was synthesised, then the parsed MIDI against both, so a
// report that disagrees with its own chart fails too.
TEST(AudioChart, ChartsASongWithItsLandingsOnTheBeats)
{
    songsynth::Song song;
    song.bpm = 120;
    song.seconds = 30;
    const std::string path = scratch("steady-120.wav");
    const std::vector<double> beats = songsynth::WriteSong(path, song);

    std::vector<float> progress;
    Charting::AudioChartResult result =
        Charting::ChartAudioFile(path, [&](float p) { progress.push_back(p); });
    ASSERT_TRUE(result.ok) << result.error;
    // Two percent of 120 allows 117.6 to 122.4, which rules out a tempo tracked at half or double.
    EXPECT_NEAR(result.report.tempo, 120, 120 * 0.02);
    EXPECT_GE(result.report.confidence, Charting::MinimumConfidence);
    EXPECT_NEAR(result.report.seconds, 30, 0.1);

    Library::MidiParser chart(std::span<const uint8_t>(result.midi.data(), result.midi.size()));
    EXPECT_NEAR(chart.TempoBPM, 120, 2);
    const std::vector<double> landings = landingTimes(chart);
    ASSERT_GE(landings.size(), size_t(Charting::MinimumLandings));
    EXPECT_EQ(int(landings.size()), result.report.landings);
    // The first landing is the start of the course at time 0, not a beat of the song. The next one
    // waits for the lead-in, so the beat check below starts at index 1 and the gap check at index
    // 2.
    EXPECT_EQ(landings[0], 0);
    EXPECT_GE(landings[1], Charting::LeadInSeconds);
    for (size_t i = 1; i < landings.size(); ++i) {
        // Beats are 0.5 s apart here, so a landing midway between two would be 0.25 s off and fail
        // clearly.
        EXPECT_LE(songsynth::DistanceToNearestBeat(beats, landings[i]), 0.07)
            << "landing " << i << " at " << landings[i];
        if (i > 1) {
            EXPECT_GE(landings[i] - landings[i - 1], Charting::MinimumGapSeconds);
        }
    }
    // Every beat after the lead-in carries a landing but the few a hold tile may ride over.
    const auto afterLeadIn = std::count_if(beats.begin(), beats.end(), [](double b) { return b >= 2.4; });
    // The opening landing at 0 is taken off before comparing. With 50 beats after the lead-in, at
    // least 40 further landings are needed.
    EXPECT_GE(double(landings.size() - 1), 0.8 * double(afterLeadIn));

    // An assertion rather than an expectation, because back() on an empty vector is undefined.
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0f);

    // The JSON is parsed again to show that it carries the report's own figures; the tempo's 0.05
    // leaves room for rounding in the text.
    platform::JSONNode json = platform::JSONNode::Parse(Charting::ReportJson(result.report));
    EXPECT_EQ(json.Get("landings").AsInt(), result.report.landings);
    EXPECT_EQ(json.Get("holds").AsInt(), result.report.holds);
    EXPECT_EQ(json.Get("cameraMarkers").AsInt(), result.report.cameraMarkers);
    EXPECT_NEAR(json.Get("tempo").AsFloat(), result.report.tempo, 0.05);
}

// A kick on every beat and nothing else: the plainest song there is, at the slowest and fastest
// tempos a player taps. Every landing sits on a beat, within what a player hears as on time.
TEST(AudioChart, AClickTrackChartsOnItsBeats)
{
    for (double bpm : {70.0, 100.0, 140.0, 180.0}) {
        songsynth::Song song;
        song.bpm = bpm;
        song.seconds = 40;
        song.tone = false;
        const std::string path = scratch("click-" + std::to_string(int(bpm)) + ".wav");
        const std::vector<double> beats = songsynth::WriteSong(path, song);
        const Charting::AudioChartResult result = Charting::ChartAudioFile(path);
        ASSERT_TRUE(result.ok) << bpm << " BPM: " << result.error;
        // A player may tap 180 a minute or every other beat of it.
        const double tempo =
            bpm > 140 && result.report.tempo < 120 ? 2 * result.report.tempo : result.report.tempo;
        // For the 180 song a reported 90 is doubled first and passes, within 3.6 either way. The
        // other tempos are not above 140, so half of them would fail.
        EXPECT_NEAR(tempo, bpm, bpm * 0.02) << result.report.tempo;
        EXPECT_GE(result.report.confidence, 0.9) << bpm << " BPM";
        Library::MidiParser chart(std::span<const uint8_t>(result.midi.data(), result.midi.size()));
        const std::vector<double> landings = landingTimes(chart);
        ASSERT_GE(landings.size(), size_t(Charting::MinimumLandings)) << bpm << " BPM";
        // Index 0 is skipped as the start of the course. The limit is half that of the steady song
        // above; at 180 BPM beats are a third of a second apart, so an off-beat landing misses by
        // about 0.167 s.
        for (size_t i = 1; i < landings.size(); ++i)
            EXPECT_LE(songsynth::DistanceToNearestBeat(beats, landings[i]), 0.035)
                << bpm << " BPM: landing " << i << " at " << landings[i];
    }
}

// The fit catches a chart that plays but does not follow its music: its own chart sits on the
// kicks; the same landings half a beat late, or at a tempo a third too slow, do not.
TEST(AudioChart, TheOnsetFitTellsAChartOnItsMusicFromOneOffIt)
{
    songsynth::Song song;
    song.bpm = 100;
    song.seconds = 30;
    song.tone = false;
    const std::string path = scratch("fit-100.wav");
    const std::vector<double> beats = songsynth::WriteSong(path, song);
    const Charting::AudioChartResult result = Charting::ChartAudioFile(path);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_GE(result.report.onsetFit, 0.95);
    platform::JSONNode json = platform::JSONNode::Parse(Charting::ReportJson(result.report));
    EXPECT_NEAR(json.Get("onsetFit").AsFloat(), result.report.onsetFit, 0.005);

    // At 100 BPM a beat lasts 0.6 s, so the off-beat list lies 0.3 s from the kicks.
    const double period = 60 / song.bpm;
    std::vector<double> onBeat, offBeat, wrongTempo;
    // Beats before the lead-in are left out, as they are in a real chart.
    for (double b : beats)
        if (b >= Charting::LeadInSeconds) {
            onBeat.push_back(b);
            offBeat.push_back(b + period / 2);
        }
    // Steps of 0.6 * 1.33 = 0.798 s drift against the beats. Three steps make 2.394 s, almost four
    // beats (2.4 s), so about every third landing returns to nearly the same place in the beat.
    // Some may therefore hit a kick by chance, and the fit must still reject the list.
    for (double t = Charting::LeadInSeconds; t < song.seconds - 1; t += period * 1.33)
        wrongTempo.push_back(t);
    struct Case {
        const char* name;
        std::vector<double> landings;
        bool follows;
    };
    for (const Case& c : std::vector<Case>{{"on the beat", onBeat, true},
                                           {"on the off-beat", offBeat, false},
                                           {"at a wrong tempo", wrongTempo, false}}) {
        // Takes plain landing times in seconds, so invented lists can be measured against the song
        // without building a chart for them.
        const Charting::AudioFitResult fit = Charting::MeasureAudioFit(path, c.landings);
        ASSERT_TRUE(fit.ok) << fit.error;
        EXPECT_EQ(fit.fit.landings, int(c.landings.size())) << c.name;
        // Comparing with follows tests both directions: the good list has to reach the minimum
        // share and the two bad ones have to stay below it.
        EXPECT_EQ(fit.fit.share >= Charting::MinimumOnsetFit, c.follows) << c.name << ": " << fit.fit.share;
        // The median has to separate the lists as well, with a gap between the two limits so that
        // no case sits on a borderline.
        if (c.follows)
            EXPECT_LE(fit.fit.medianMs, 10) << c.name;
        else
            EXPECT_GE(fit.fit.medianMs, 35) << c.name;
    }
    // A song that was never written must come back as a result with ok false, not as an exception.
    EXPECT_FALSE(Charting::MeasureAudioFit(scratch("no-such-song.wav"), onBeat).ok);
}

// The song is silent from 16 to 22 s, ten beats at 100 BPM, so a charter that simply carried the
// beat on would put landings there. The check covers 16.1 to 21.9 s, which leaves landings at
// either edge of the pause allowed.
TEST(AudioChart, LeavesAPauseEmpty)
{
    songsynth::Song song;
    song.bpm = 100;
    song.seconds = 36;
    song.pauseFrom = 16;
    song.pauseTo = 22;
    const std::string path = scratch("pause-100.wav");
    songsynth::WriteSong(path, song);
    Charting::AudioChartResult result = Charting::ChartAudioFile(path);
    ASSERT_TRUE(result.ok) << result.error;
    Library::MidiParser chart(std::span<const uint8_t>(result.midi.data(), result.midi.size()));
    for (double t : landingTimes(chart))
        EXPECT_FALSE(t > song.pauseFrom + 0.1 && t < song.pauseTo - 0.1) << "a landing in the pause at " << t;
}

TEST(AudioChart, CancelStopsTheCharting)
{
    songsynth::Song song;
    const std::string path = scratch("cancelled.wav");
    songsynth::WriteSong(path, song);
    // The flag is set before the call, so the outcome does not depend on timing. It is passed by
    // address and has to outlive the charting. The empty progress callback must be accepted as
    // well.
    std::atomic<bool> cancel{true};
    Charting::AudioChartResult result = Charting::ChartAudioFile(path, {}, &cancel);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "cancelled");
    EXPECT_EQ(result.errorKind, Charting::AudioChartError::Cancelled);
    // A cancelled run must not hand back a partial chart.
    EXPECT_TRUE(result.midi.empty());
}

// Each kind of unusable file needs its own error kind and a message that names the reason; the
// kind is checked separately from the wording.
TEST(AudioChart, FilesThatMakeNoCourseSayWhy)
{
    const std::string fixture = std::string(TAMBREL_SOURCE_DIR) + "/tests/Charting/fixtures/short-song.mp3";
    std::ifstream in(fixture, std::ios::binary);
    const std::string mp3((std::istreambuf_iterator<char>(in)), {});
    // A fixture that could not be opened reads as an empty string; stopping here keeps that from
    // showing up as puzzling failures in the cases cut from it.
    ASSERT_GT(mp3.size(), 4000u);

    using Charting::AudioChartError;
    struct Case {
        std::string name;
        std::string bytes; // written as the file; empty writes nothing but the file
        std::string expected;
        AudioChartError kind;
    };
    // The one fixture serves twice: whole, it is too short for a course; its first third must be
    // reported as cut short, so the truncation has to win over the length.
    const std::vector<Case> cases = {
        {"empty.mp3", "", "the file is empty (0 bytes)", AudioChartError::Empty},
        {"notes.mp3", std::string(4000, 'x') + "\nshopping list: milk, bread\n", "this is not a song file",
         AudioChartError::NotAudio},
        {"cut.mp3", mp3.substr(0, mp3.size() / 3), "the file is cut short", AudioChartError::CutShort},
        {"short.mp3", mp3, "the song is too short for a course", AudioChartError::TooShort},
    };
    for (const Case& c : cases) {
        const std::string path = scratch(c.name);
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before the charting opens it. An empty string still creates the file, which
        // the first case relies on.
        std::ofstream(path, std::ios::binary) << c.bytes;
        Charting::AudioChartResult result = Charting::ChartAudioFile(path);
        EXPECT_FALSE(result.ok) << c.name;
        // Only a part of the message is matched, so it may say more around the reason.
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << c.name << ": " << result.error;
        EXPECT_EQ(result.errorKind, c.kind) << c.name;
        EXPECT_TRUE(result.midi.empty()) << c.name;
    }
    // Nothing writes this name, so the file does not exist, and that must be told apart from one
    // that is there but empty.
    Charting::AudioChartResult missing = Charting::ChartAudioFile(scratch("no-such-song.mp3"));
    EXPECT_NE(missing.error.find("cannot be read"), std::string::npos) << missing.error;
    EXPECT_EQ(missing.errorKind, AudioChartError::Unreadable);
}

TEST(AudioChart, RefusesASongLongerThanTheLimitBeforeDecodingIt)
{
    const std::string path = scratch("twelve-seconds.wav");
    songsynth::Song song;
    song.seconds = 12;
    songsynth::WriteSong(path, song);
    Charting::DecodeLimits limits;
    limits.maxSeconds = 10;
    // Counts the samples handed to the sink. It has to stay 0, which shows that the length was
    // refused before any audio was delivered.
    size_t decoded = 0;
    Charting::DecodeResult result =
        Charting::DecodeAudio(path, limits, [&](const float*, size_t n) { decoded += n; }, {});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "the song lasts 0:12; songs of up to 0:10 can be charted");
    EXPECT_EQ(result.errorKind, Charting::AudioChartError::TooLong);
    EXPECT_EQ(decoded, 0u);
    // Hours appear only when needed: 7200 s gives "2:00:00", while the default limit of 1200 s
    // gives "20:00". Changing that default means changing the last expectation.
    EXPECT_EQ(Charting::FormatDuration(2 * 3600), "2:00:00");
    EXPECT_EQ(Charting::FormatDuration(Charting::DecodeLimits{}.maxSeconds), "20:00");
}

} // namespace
