// NullBackend: the silent sound backend. Each playing source's position moves with the unscaled
// game clock (times its pitch), holds while paused and ends, or wraps when looping, at the clip's
// length, so headless runs and machines without a sound card behave like ones with sound.
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

class NullBackend final : public AudioBackend {
public:
    bool isDevice() const override { return false; }

    void play(AudioSource& source, AudioClip& clip, double from) override
    {
        auto& v = source.voice();
        v.playing = true;
        v.paused = false;
        v.position = std::clamp(from, 0.0, std::max(0.0, clip.length));
        v.clockStart = static_cast<double>(Time::frameCount);
    }
    void pause(AudioSource& source) override { source.voice().paused = true; }
    void unpause(AudioSource& source) override
    {
        source.voice().paused = false;
        source.voice().clockStart = static_cast<double>(Time::frameCount);
    }
    void stop(AudioSource& source) override
    {
        auto& v = source.voice();
        v.playing = false;
        v.paused = false;
        v.position = 0;
    }
    double position(AudioSource& source) override { return source.voice().position; }
    void seek(AudioSource& source, double seconds) override
    {
        const double length = source.clip ? source.clip->length : 0;
        source.voice().position = std::clamp(seconds, 0.0, std::max(0.0, length));
    }
    void applyVolume(AudioSource&) override {}
    void playOneShot(AudioClip&, float) override {}

    void update(const std::vector<AudioSource*>& sources, float dt) override
    {
        for (AudioSource* s : sources) {
            auto& v = s->voice();
            // A sound started or resumed during this frame has not played for the frame yet.
            if (!v.playing || v.paused || !s->clip || v.clockStart == static_cast<double>(Time::frameCount))
                continue;
            v.position += static_cast<double>(dt) * std::max(0.0f, s->pitch);
            const double length = s->clip->length;
            if (length <= 0 || v.position < length)
                continue;
            if (s->loop()) {
                v.position = std::fmod(v.position, length);
            } else {
                // A finished clip rewinds, as a stopped source does.
                v.playing = false;
                v.position = 0;
            }
        }
    }

    void release(AudioClip&) override {}
};

} // namespace

AudioBackend& NullAudioBackend()
{
    static NullBackend backend;
    return backend;
}

} // namespace platform
