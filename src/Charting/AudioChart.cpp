// AudioChart: decode and analyse in one pass, plan the course, write the MIDI, then read it back
// with the game's own chart reader so the report counts what the course will really hold.
#include "Charting/AudioChart.h"

#include "Charting/AudioAnalysis.h"
#include "Charting/AudioDecoder.h"
#include "Charting/ChartMidi.h"
#include "Charting/ChartPlan.h"
#include "Charting/OnsetFit.h"
#include "Library/MidiParser.h"
#include "platform/file/GuardedFile.h"

#include <cmath>
#include <cstdio>
#include <exception>

namespace Charting {
namespace {

constexpr double DecodeShare = 0.9; // of the progress bar; planning and writing take the rest

// Counts landings, hold tiles and camera markers the way the course builder reads the chart, at
// the GamePlay scene's speed of 20 units a second and its hold threshold of a 1 s gap.
void countCourse(const std::vector<unsigned char>& midi, AudioChartReport& report)
{
    // The parser gets a view of the bytes, not a copy, so midi has to outlive chart.
    Library::MidiParser chart(std::span<const uint8_t>(midi.data(), midi.size()));
    constexpr float speed = 20;
    const float scale = speed / 10;
    // Tile length is twice the gap in hundreds of milliseconds, plus 1. With a hold gap of 1 s the
    // limit is 21, and a gap of 1000 ms gives 1000 * 2 / 100 + 1 = 21, which just counts as a
    // hold.
    const float limitLength = float(speed * HoldGapSeconds + 1);
    double previous = 0;
    int landing = 0;
    for (size_t i = 0; i < chart.Beats.size(); ++i) {
        bool landingNote = false;
        for (const auto& note : chart.Beats[i].Notes) {
            // Counted before the landing test below, so a marker on a beat without a landing still
            // counts.
            report.cameraMarkers += note.Number == CameraKey;
            landingNote = landingNote || note.Number == LandingKey;
        }
        // The first beat is the start position whatever notes it holds; later beats need a landing
        // key.
        if (i > 0 && !landingNote)
            continue;
        const double t = chart.Beats[i].CurrentTime;
        if (i > 0) {
            // Tile `landing` runs from this landing's predecessor to it; the start tile never holds.
            if (landing >= 2 && float((t - previous) * scale / 100.0) + 1.0f >= limitLength)
                ++report.holds;
            previous = t;
        }
        ++landing;
    }
    report.landings = landing;
}

using Decoder =
    std::function<DecodeResult(const DecodeLimits&, const std::function<void(const float*, size_t)>&,
                               const std::function<bool(double)>&)>;

// Both public overloads end here and differ only in the decode they pass. A failed decode leaves
// the report at its defaults, while a failure after planning keeps the figures found so far.
AudioChartResult chartDecoded(const Decoder& decode, const std::function<void(float)>& progress,
                              const std::atomic<bool>* cancel)
{
    AudioChartResult result;
    const DecodeLimits limits;
    // The decoder resamples to the rate in these same limits, so the analyzer's time scale matches
    // the samples it is fed.
    AudioAnalyzer analyzer(limits.sampleRate);
    DecodeResult decoded = decode(
        limits, [&](const float* samples, size_t count) { analyzer.Feed(samples, count); },
        [&](double fraction) {
            // Returning false makes the decoder give up with Cancelled, which leaves through the
            // !decoded.ok branch below.
            if (cancel && cancel->load())
                return false;
            // A file that announces no length reports 0 until the decoder's closing call with 1,
            // which puts the bar at 0.9.
            if (progress)
                progress(float(fraction * DecodeShare));
            return true;
        });
    if (!decoded.ok) {
        result.errorKind = decoded.errorKind;
        result.error = decoded.error;
        return result;
    }
    result.report.seconds = decoded.seconds;
    const AudioFeatures features = analyzer.Finish();
    ChartPlan plan = PlanChart(features, decoded.seconds);
    // Filled in before the plan is judged, so a refusal such as NoSteadyBeat still carries its
    // tempo and confidence. 127.96 is reported as 128.0.
    result.report.tempo = std::round(plan.tempo * 10) / 10;
    result.report.beats = int(plan.beats.size());
    result.report.confidence = std::round(plan.confidence * 100) / 100;
    // The decoder ignores the answer to its last progress call, and the analysis and planning are
    // not handed the flag, so a cancel during any of them is caught here.
    if (cancel && cancel->load()) {
        result.errorKind = AudioChartError::Cancelled;
        result.error = "cancelled";
        return result;
    }
    if (!plan.ok) {
        result.errorKind = plan.errorKind;
        result.error = plan.error;
        return result;
    }
    result.report.onsetFit = std::round(MeasureOnsetFit(features, plan.landings).share * 100) / 100;
    result.midi = WriteChartMidi(plan);
    try {
        countCourse(result.midi, result.report);
    } catch (const std::exception& e) {
        result.errorKind = AudioChartError::Damaged;
        result.error = std::string("the chart written cannot be read back: ") + e.what();
        // A failed result must not carry a chart, so the bytes already written are dropped.
        result.midi.clear();
        return result;
    }
    // Reached on success alone; a failed run never reports more than 0.9.
    if (progress)
        progress(1);
    result.ok = true;
    return result;
}

} // namespace

AudioChartResult ChartAudioFile(const std::string& path, const std::function<void(float)>& progress,
                                const std::atomic<bool>* cancel)
{
    return chartDecoded([&path](const DecodeLimits& limits, const auto& sink,
                                const auto& keepGoing) { return DecodeAudio(path, limits, sink, keepGoing); },
                        progress, cancel);
}

AudioChartResult ChartAudioFile(platform::GuardedFile& file, const std::function<void(float)>& progress,
                                const std::atomic<bool>* cancel)
{
    return chartDecoded([&file](const DecodeLimits& limits, const auto& sink,
                                const auto& keepGoing) { return DecodeAudio(file, limits, sink, keepGoing); },
                        progress, cancel);
}

std::string ReportJson(const AudioChartReport& r)
{
    char text[256];
    // Every value is a number, so nothing needs escaping, and snprintf never writes past the
    // buffer.
    std::snprintf(text, sizeof text,
                  "{\"tempo\":%.1f,\"beats\":%d,\"landings\":%d,\"holds\":%d,\"cameraMarkers\":%d,"
                  "\"confidence\":%.2f,\"onsetFit\":%.2f,\"seconds\":%.2f}",
                  r.tempo, r.beats, r.landings, r.holds, r.cameraMarkers, r.confidence, r.onsetFit,
                  r.seconds);
    return text;
}

} // namespace Charting
