// AudioSource: plays a clip on a scene object: play, pause, unpause, stop, volume, mute, loop,
// pitch, the playback position `time` (read and set) and isPlaying; PlayOneShot lays an effect over
// whatever the source is playing. One streamed clip sounds at a time: starting music on a second
// source takes the stream over from the first.
#pragma once

#include "platform/audio/FillRecord.h"
#include "platform/core/Component.h"

#include <memory>
#include <vector>

namespace platform {

class AudioClip;

class AudioSource : public Behaviour {
public:
    AudioSource();
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    bool playOnAwake = false;

    void Play();
    void Pause();
    void UnPause();
    void Stop();
    void PlayOneShot(const std::shared_ptr<AudioClip>& effect, float volumeScale = 1);

    bool isPlaying() const;
    bool isPaused() const { return state.playing && state.paused; }
    // Seconds into the clip. On a sound device: what the speaker plays now, the decoder's position
    // less what waits in the device's buffer.
    double time() const;
    void SetTime(double seconds);
    // What the speaker played at `wallSeconds` on Audio::Clock, told afterwards from the device's
    // fills around that moment: Later until the fill after it has come, Lost for a moment before the
    // song last started, paused or moved, NoRecord where the backend keeps no fills (no device).
    enum class Heard { Known, Later, Lost, NoRecord };
    Heard HeardAt(double wallSeconds, double& seconds) const;

    float volume() const { return vol; }
    void SetVolume(float value);
    bool mute() const { return muted; }
    void SetMute(bool value);
    bool loop() const { return looping; }
    void SetLoop(bool value);
    float pitch = 1; // speeds the silent clock; the device plays at normal speed

    float effectiveVolume() const { return muted ? 0.0f : vol; }

    void Awake() override;
    void OnDisable() override;

    static const std::vector<AudioSource*>& all();

    // Backend state, kept here so a backend needs no table of its own.
    struct Voice {
        bool playing = false;
        bool paused = false;
        double position = 0; // silent clock, or the last position known on the device
        int channel = -1;    // mixer channel of an effect clip
        bool ownsMusic = false;
        double clockStart = 0; // device clock at which position was last taken (silent: the frame it started)
        double decoded = -1;   // the simulated device's position at its last fill, and its next fill
        double decodedAt = 0;
        // On the mixer: the music sounds `anchorSeconds` into the clip at the `anchorFrames`th sample
        // frame the device takes (set where it starts, resumes or moves), and the fills seen since.
        double anchorSeconds = 0;
        uint64_t anchorFrames = 0;
        uint64_t anchorFill = 0;
        std::vector<DeviceFill> fills;
    };
    Voice& voice() { return state; }

private:
    Voice state;
    float vol = 1;
    bool muted = false;
    bool looping = false;
    double pendingStart = 0; // `time` set while stopped: where the next Play begins
};

} // namespace platform
