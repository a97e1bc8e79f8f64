// AudioChart: the one entry point that turns a song file (MP3, Ogg, WAV, anything FFmpeg reads)
// into a chart MIDI the course builder lays out, with a report of what was found.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class GuardedFile;
}

namespace Charting {

struct AudioChartReport {
    double tempo = 0;      // beats per minute found in the audio
    int beats = 0;         // beats the tracker found
    int landings = 0;      // landing positions of the course, the one at 0 included
    int holds = 0;         // tiles long enough to be hold tiles (a gap of 1 s or more)
    int cameraMarkers = 0; // key-39 markers at section changes
    double confidence = 0; // 0..1: how steady the beat is
    double onsetFit = 0;   // 0..1: the share of landings on an attack of the audio (OnsetFit.h)
    double seconds = 0;    // length of the decoded audio
};

// Why a file makes no chart, for a caller that shows its own (translated) text.
enum class AudioChartError {
    None,
    Cancelled,
    Unreadable,   // missing, or no permission
    Empty,        // 0 bytes
    NotAudio,     // no audio stream FFmpeg can decode
    Damaged,      // many blocks cannot be decoded, or none could
    CutShort,     // its sound ends before the length its header announces
    TooLong,      // over DecodeLimits::maxSeconds (20 minutes)
    TooShort,     // under 10 seconds, or too few landings for a course
    NoSteadyBeat, // speech, ambient music: report.confidence says how steady
};

struct AudioChartResult {
    bool ok = false;
    std::string error; // a sentence for the player when !ok; "cancelled" after a cancel
    std::vector<unsigned char> midi;
    AudioChartReport report;
    AudioChartError errorKind = AudioChartError::None;
};

// Decodes and charts a song file. Pure: touches no global or game state, so it may run on a worker
// thread; progress (0..1) is called from the calling thread; charting stops early with error
// "cancelled" when *cancel turns true.
AudioChartResult ChartAudioFile(const std::string& path, const std::function<void(float)>& progress = {},
                                const std::atomic<bool>* cancel = nullptr);
// The same from a file read under a deadline (the game's worker: a song on a mount that stops
// answering fails as Unreadable instead of holding the worker).
AudioChartResult ChartAudioFile(platform::GuardedFile& file, const std::function<void(float)>& progress = {},
                                const std::atomic<bool>* cancel = nullptr);

// The report as one line of compact JSON.
std::string ReportJson(const AudioChartReport&);

} // namespace Charting
