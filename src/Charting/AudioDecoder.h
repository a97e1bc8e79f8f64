// AudioDecoder: reads a song file with FFmpeg (libavformat demuxes, libavcodec decodes,
// libswresample mixes down to mono float at the analysis rate) and hands the samples on in blocks,
// so a song of any length is charted in bounded memory.
#pragma once

#include "Charting/AudioChart.h"

#include <cstddef>
#include <functional>
#include <string>

namespace platform {
class GuardedFile;
}

namespace Charting {

struct DecodeLimits {
    int sampleRate = 22050;
    double maxSeconds = 20 * 60; // longer files are refused, see AudioDecoder.cpp
    // Only what the game's music player opens: an MP3, Ogg or WAV container holding no video beyond
    // a cover picture. A film or an M4A named .mp3 decodes here but would never play in a run.
    bool onlyWhatTheGamePlays = true;
};

struct DecodeResult {
    bool ok = false;
    std::string error;
    AudioChartError errorKind = AudioChartError::None;
    double seconds = 0;          // decoded
    double announcedSeconds = 0; // what the file's header says, 0 when it says nothing
};

// sink receives mono samples in order; keepGoing receives the fraction decoded so far (0..1) and
// returns false to stop, which ends the decode with error "cancelled".
DecodeResult DecodeAudio(const std::string& path, const DecodeLimits& limits,
                         const std::function<void(const float* samples, size_t count)>& sink,
                         const std::function<bool(double fraction)>& keepGoing);
// The same from a file read under a deadline: a read it does not answer in time ends the decode
// as Unreadable, with the file's reason.
DecodeResult DecodeAudio(platform::GuardedFile& file, const DecodeLimits& limits,
                         const std::function<void(const float* samples, size_t count)>& sink,
                         const std::function<bool(double fraction)>& keepGoing);

// "3:07" or "2:00:00".
std::string FormatDuration(double seconds);

} // namespace Charting
