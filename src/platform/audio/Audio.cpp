// Audio: choosing the backend and driving it once a frame.
#include "platform/audio/Audio.h"

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"

#include <SDL.h>

namespace platform {

namespace {

// Keeps the one backend choice that playback goes through: a null gBackend stands for the silent
// backend, so CurrentAudioBackend has something to return at any time. Init and
// InitSimulatedDevice first shut down an earlier session, Update hands the backend the live
// sources with the frame's unscaled time, and Shutdown stops the sources while their backend is
// still in place.
AudioBackend* gBackend = nullptr;
bool gInitialized = false;
bool gSimulated = false;

} // namespace

AudioBackend& CurrentAudioBackend()
{
    return gBackend ? *gBackend : NullAudioBackend();
}

bool Audio::Init(bool useDevice)
{
    if (gInitialized)
        Shutdown();
    gInitialized = true;
    gBackend = useDevice ? OpenMixerBackend() : nullptr;
    return !useDevice || gBackend != nullptr;
}

void Audio::InitSimulatedDevice(uint32_t seed)
{
    if (gInitialized)
        Shutdown();
    gInitialized = gSimulated = true;
    gBackend = &OpenSimulatedDeviceBackend(seed);
}

void Audio::Update()
{
    CurrentAudioBackend().update(AudioSource::all(), Time::unscaledDeltaTime);
}

void Audio::Shutdown()
{
    for (AudioSource* s : AudioSource::all())
        CurrentAudioBackend().stop(*s);
    // The simulated device was not opened by OpenMixerBackend, so there is no mixer to close for
    // it.
    if (gBackend && !gSimulated)
        CloseMixerBackend();
    gBackend = nullptr;
    gInitialized = gSimulated = false;
}

bool Audio::UsingDevice()
{
    return gBackend != nullptr && gBackend->isDevice();
}
bool Audio::IsInitialized()
{
    return gInitialized;
}

double Audio::Clock()
{
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

} // namespace platform
