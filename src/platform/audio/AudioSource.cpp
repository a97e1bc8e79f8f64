// AudioSource: the source's controls, forwarded to the backend in use.
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"

#include <algorithm>

namespace platform {

namespace {

// Keeps a list of the live sources, joined on construction and left on destruction, which Audio
// walks to update and stop them. Controls go to whichever backend is current at the time of the
// call. The playing and paused flags in state are only read here, to drop calls that don't apply;
// pendingStart holds the position while nothing plays.
std::vector<AudioSource*>& sources()
{
    static std::vector<AudioSource*> list;
    return list;
}

} // namespace

AudioSource::AudioSource()
{
    sources().push_back(this);
}

AudioSource::~AudioSource()
{
    if (state.playing)
        CurrentAudioBackend().stop(*this);
    std::erase(sources(), this);
}

const std::vector<AudioSource*>& AudioSource::all()
{
    return sources();
}

void AudioSource::Awake()
{
    if (playOnAwake && clip)
        Play();
}

void AudioSource::OnDisable()
{
    Stop();
}

void AudioSource::Play()
{
    if (!clip)
        return;
    // The start position serves one Play: it is cleared here, so a later Play without a new
    // SetTime begins at 0.
    const double from = pendingStart;
    pendingStart = 0;
    CurrentAudioBackend().play(*this, *clip, from);
}

void AudioSource::Pause()
{
    if (state.playing && !state.paused)
        CurrentAudioBackend().pause(*this);
}

void AudioSource::UnPause()
{
    if (state.playing && state.paused)
        CurrentAudioBackend().unpause(*this);
}

void AudioSource::Stop()
{
    // Cleared even when nothing plays, so SetTime, Stop, Play starts from the beginning.
    pendingStart = 0;
    if (state.playing)
        CurrentAudioBackend().stop(*this);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& effect, float volumeScale)
{
    if (effect)
        CurrentAudioBackend().playOneShot(*effect, effectiveVolume() * volumeScale);
}

bool AudioSource::isPlaying() const
{
    return state.playing && !state.paused;
}

double AudioSource::time() const
{
    if (!state.playing)
        return pendingStart;
    return CurrentAudioBackend().position(const_cast<AudioSource&>(*this));
}

AudioSource::Heard AudioSource::HeardAt(double wallSeconds, double& seconds) const
{
    return CurrentAudioBackend().heardAt(const_cast<AudioSource&>(*this), wallSeconds, seconds);
}

void AudioSource::SetTime(double seconds)
{
    seconds = std::max(0.0, seconds);
    // With a 30-second clip, 45 becomes 30 and -2 becomes 0; a length of 0 sets no upper limit.
    if (clip && clip->length > 0)
        seconds = std::min(seconds, clip->length);
    if (state.playing)
        CurrentAudioBackend().seek(*this, seconds);
    else
        pendingStart = seconds;
}

void AudioSource::SetVolume(float value)
{
    vol = std::clamp(value, 0.0f, 1.0f);
    CurrentAudioBackend().applyVolume(*this);
}

void AudioSource::SetMute(bool value)
{
    muted = value;
    CurrentAudioBackend().applyVolume(*this);
}

void AudioSource::SetLoop(bool value)
{
    // Only stored: unlike volume and mute, no backend call is made here.
    looping = value;
}

} // namespace platform
