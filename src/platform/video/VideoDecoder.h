// VideoDecoder: reads a video file frame by frame into RGBA pixels at its native size (FFmpeg
// inside the .cpp only). Decoding runs on the caller's thread, a frame at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // False when the file is missing, is no regular file, holds no video stream FFmpeg can decode,
    // or declares frames wider or taller than the limits (0: no limit). The limits hold before any
    // frame is decoded, also while FFmpeg probes the streams.
    bool Open(const std::string& path, int maxWidth = 0, int maxHeight = 0);
    bool isOpen() const;
    int width() const;
    int height() const;
    double frameRate() const; // frames a second (25 when the file does not say)

    // Decodes the next frame into rgba (width × height × 4, rows top to bottom); false at the end
    // of the video or on a decoding error. pts is the frame's time in seconds from the start.
    bool NextFrame(std::vector<uint8_t>& rgba, double& pts);
    // The last error text (empty while all is well).
    const std::string& error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace platform
