// SimulatedDeviceBackend: the silent clock heard through a sound device's buffer. A device does
// not tell where the speaker is at every moment: its position moves on when the mixer fills the
// next buffer (PulseAudio fills 46 ms at a time), and the fills come a little early or late. This
// backend reports the silent position as it stood at the last fill, the fills 46 ms apart and
// each moved by up to 6 ms from a fixed seed, so headless runs meet a device clock that repeats.
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioSource.h"

#include <cstdint>
#include <memory>
#include <random>

namespace platform {

namespace {

constexpr double fillSeconds = 0.046;
constexpr double fillJitter = 0.006;

class SimulatedDeviceBackend final : public AudioBackend {
public:
    explicit SimulatedDeviceBackend(uint32_t seed) : random(seed) {}

    bool isDevice() const override { return true; }
    void play(AudioSource& source, AudioClip& clip, double from) override
    {
        silent.play(source, clip, from);
        source.voice().decoded = -1;
    }
    void pause(AudioSource& source) override { silent.pause(source); }
    void unpause(AudioSource& source) override { silent.unpause(source); }
    void stop(AudioSource& source) override
    {
        silent.stop(source);
        source.voice().decoded = -1;
    }
    double position(AudioSource& source) override
    {
        const AudioSource::Voice& v = source.voice();
        return v.decoded < 0 ? v.position : v.decoded;
    }
    void seek(AudioSource& source, double seconds) override
    {
        silent.seek(source, seconds);
        source.voice().decoded = -1;
    }
    void applyVolume(AudioSource& source) override { silent.applyVolume(source); }
    void playOneShot(AudioClip& clip, float volume) override { silent.playOneShot(clip, volume); }
    void update(const std::vector<AudioSource*>& sources, float dt) override
    {
        silent.update(sources, dt);
        for (AudioSource* s : sources) {
            AudioSource::Voice& v = s->voice();
            if (!v.playing) {
                v.decoded = -1;
                continue;
            }
            // decodedAt: the silent position at which the next fill comes.
            if (v.decoded < 0) {
                v.decoded = v.position;
                v.decodedAt = v.position + nextGap();
            }
            while (v.position >= v.decodedAt) {
                v.decoded = v.decodedAt;
                v.decodedAt += nextGap();
            }
        }
    }
    void release(AudioClip& clip) override { silent.release(clip); }

private:
    double nextGap() { return fillSeconds + jitter(random); }

    AudioBackend& silent = NullAudioBackend();
    std::mt19937 random;
    std::uniform_real_distribution<double> jitter{-fillJitter, fillJitter};
};

} // namespace

AudioBackend& OpenSimulatedDeviceBackend(uint32_t seed)
{
    static std::unique_ptr<SimulatedDeviceBackend> backend;
    backend = std::make_unique<SimulatedDeviceBackend>(seed);
    return *backend;
}

} // namespace platform
