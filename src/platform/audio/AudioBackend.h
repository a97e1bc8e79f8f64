// AudioBackend: what the two sound backends (SDL_mixer on a device, the silent clock) do for
// sources and clips. Internal to the audio module.
#pragma once

#include "platform/audio/AudioSource.h"

#include <cstdint>
#include <vector>

namespace platform {

class AudioClip;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool isDevice() const = 0;
    virtual void play(AudioSource& source, AudioClip& clip, double from) = 0;
    virtual void pause(AudioSource& source) = 0;
    virtual void unpause(AudioSource& source) = 0;
    virtual void stop(AudioSource& source) = 0;
    virtual double position(AudioSource& source) = 0;
    virtual void seek(AudioSource& source, double seconds) = 0;
    // AudioSource::HeardAt; only a backend that records the device's fills knows.
    virtual AudioSource::Heard heardAt(AudioSource&, double, double&) { return AudioSource::Heard::NoRecord; }
    virtual void applyVolume(AudioSource& source) = 0;
    virtual void playOneShot(AudioClip& clip, float volume) = 0;
    // Advances clocks and notices ends; `dt` is the frame's unscaled time.
    virtual void update(const std::vector<AudioSource*>& sources, float dt) = 0;
    virtual void release(AudioClip& clip) = 0;
};

// The backend in use: the device one after a successful Init(true), else the silent one.
AudioBackend& CurrentAudioBackend();
// The silent backend; also what a device backend falls back to.
AudioBackend& NullAudioBackend();
// Opens the device; null when there is none.
AudioBackend* OpenMixerBackend();
void CloseMixerBackend();
// A device without sound whose position moves in jittered fills (tests of the device clock).
AudioBackend& OpenSimulatedDeviceBackend(uint32_t seed);
// Length of a file the device can decode but whose headers were not understood (0 if unknown).
double MixerClipLength(AudioClip& clip);

} // namespace platform
