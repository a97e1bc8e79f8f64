// VideoPlayer: plays a local video file into an Image on the same object, decoding on the main
// thread's frame as the real clock reaches each frame's time. A file that cannot be decoded ends at
// once, so whoever waits for the end shows what stands in for the video.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Image;
class VideoDecoder;
struct Texture2D;

class VideoPlayer : public Behaviour {
public:
    std::string url; // a local file path
    // A video whose frames are wider or taller is not played (0: no limit).
    int maxWidth = 0;
    int maxHeight = 0;
    std::function<void()> loopPointReached;

    VideoPlayer();
    ~VideoPlayer() override;

    void Play();
    void Stop();
    bool isPlaying() const { return playing; }
    int framesShown() const { return shown; }
    const std::shared_ptr<Texture2D>& texture() const { return frameTexture; }

    void Update() override;

private:
    void end();
    std::unique_ptr<VideoDecoder> decoder;
    std::shared_ptr<Texture2D> frameTexture;
    Ref<Image> image;
    std::vector<uint8_t> scratch; // the frame decoded ahead of its time
    double elapsed = 0;
    double nextPts = 0;
    bool playing = false;
    bool pending = false; // a decoded frame waits for its time
    int shown = 0;
};

} // namespace platform
