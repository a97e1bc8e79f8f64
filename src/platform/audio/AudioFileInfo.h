// AudioFileInfo: the playing time of an MP3, WAV or Ogg Vorbis file read from its headers alone,
// so the silent backend knows when a song ends without decoding it. MP3s are timed from their
// Xing/Info or VBRI header when they carry one, else by walking every MPEG frame header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct AudioFileInfo {
    double duration = 0; // seconds
    int sampleRate = 0;
    int channels = 0;
    int64_t frames = 0; // MPEG frames (MP3 only)
    enum class Source {
        XingHeader,
        VbriHeader,
        FrameCount,
        WaveHeader,
        OggGranule
    } source = Source::FrameCount;
};

std::optional<AudioFileInfo> ParseMp3Info(const std::vector<uint8_t>& bytes);
std::optional<AudioFileInfo> ParseWavInfo(const std::vector<uint8_t>& bytes);
std::optional<AudioFileInfo> ParseOggInfo(const std::vector<uint8_t>& bytes);
// Picks the format from the file's first bytes; anything not RIFF or Ogg is read as MPEG audio.
std::optional<AudioFileInfo> ReadAudioFileInfo(const std::string& path);

} // namespace platform
