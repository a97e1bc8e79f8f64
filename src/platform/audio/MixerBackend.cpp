// MixerBackend: sound through SDL_mixer. Music clips stream through the mixer's single music
// channel (its position read from the decoder); effect clips play on mixer channels, their position
// kept by a clock started at play and corrected on pause and seek.
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

int gSession = 0;
// The device buffer asked for at opening, in sample frames, and its length at the device's rate.
constexpr int bufferFrames = 1024;
double bufferSeconds = bufferFrames / 44100.0;

double now()
{
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

int mixVolume(float v)
{
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

double deviceBuffer(const AudioSource::Voice& v)
{
    return std::max(v.decodedStep, bufferSeconds);
}

class MixerBackend final : public AudioBackend {
public:
    AudioSource* musicOwner = nullptr;

    bool isDevice() const override { return true; }

    bool ensureMusic(AudioClip& clip)
    {
        if (clip.deviceSession != gSession) {
            clip.music = nullptr;
            clip.chunk = nullptr;
            clip.deviceSession = gSession;
        }
        if (!clip.music) {
            clip.music = Mix_LoadMUS(clip.path.c_str());
            if (!clip.music)
                Log::Write("Audio: cannot stream " + clip.path + ": " + Mix_GetError());
        }
        return clip.music != nullptr;
    }

    bool ensureChunk(AudioClip& clip)
    {
        if (clip.deviceSession != gSession) {
            clip.music = nullptr;
            clip.chunk = nullptr;
            clip.deviceSession = gSession;
        }
        if (!clip.chunk) {
            clip.chunk = Mix_LoadWAV(clip.path.c_str());
            if (!clip.chunk)
                Log::Write("Audio: cannot decode " + clip.path + ": " + Mix_GetError());
        }
        return clip.chunk != nullptr;
    }

    bool ownsChannel(AudioSource& source)
    {
        const auto& v = source.voice();
        return v.channel >= 0 && source.clip &&
               Mix_GetChunk(v.channel) == static_cast<Mix_Chunk*>(source.clip->chunk);
    }

    void play(AudioSource& source, AudioClip& clip, double from) override
    {
        auto& v = source.voice();
        stop(source);
        if (clip.loadType == AudioClip::LoadType::Streaming) {
            if (!ensureMusic(clip))
                return;
            if (musicOwner && musicOwner != &source) {
                // The mixer has one music stream; the new song takes it over.
                musicOwner->voice().playing = false;
                musicOwner->voice().ownsMusic = false;
            }
            if (Mix_PlayMusic(static_cast<Mix_Music*>(clip.music), source.loop() ? -1 : 0) != 0) {
                Log::Write(std::string("Audio: cannot play music: ") + Mix_GetError());
                return;
            }
            if (from > 0)
                Mix_SetMusicPosition(from);
            musicOwner = &source;
            v.ownsMusic = true;
        } else {
            if (!ensureChunk(clip))
                return;
            v.channel = Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(clip.chunk), source.loop() ? -1 : 0);
            if (v.channel < 0)
                return;
        }
        v.playing = true;
        v.paused = false;
        v.position = from;
        v.clockStart = now() - from;
        v.decoded = -1;
        applyVolume(source);
    }

    void pause(AudioSource& source) override
    {
        auto& v = source.voice();
        v.position = position(source);
        v.paused = true;
        if (v.ownsMusic)
            Mix_PauseMusic();
        else if (ownsChannel(source))
            Mix_Pause(v.channel);
    }

    void unpause(AudioSource& source) override
    {
        auto& v = source.voice();
        v.paused = false;
        v.clockStart = now() - v.position;
        // The decoder resumes where it stopped: the speaker's position moves on from where it held.
        if (v.decoded >= 0)
            v.decodedAt =
                now() - std::clamp(v.position - (v.decoded - deviceBuffer(v)), 0.0, deviceBuffer(v));
        if (v.ownsMusic)
            Mix_ResumeMusic();
        else if (ownsChannel(source))
            Mix_Resume(v.channel);
    }

    void stop(AudioSource& source) override
    {
        auto& v = source.voice();
        if (v.ownsMusic && musicOwner == &source) {
            Mix_HaltMusic();
            musicOwner = nullptr;
        }
        if (ownsChannel(source))
            Mix_HaltChannel(v.channel);
        v.ownsMusic = false;
        v.channel = -1;
        v.playing = false;
        v.paused = false;
        v.position = 0;
    }

    double position(AudioSource& source) override
    {
        auto& v = source.voice();
        if (!v.playing)
            return 0;
        if (v.paused)
            return v.position;
        const double length = source.clip ? source.clip->length : 0;
        double p = now() - v.clockStart;
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
        if (v.ownsMusic && source.clip && source.clip->music) {
            // The decoder moves a whole device buffer at a time, when the device asks for the next
            // one, and that buffer sounds only after the one already queued: the speaker plays the
            // decoder's position less a buffer, moving on in real time until the next fill (never
            // further than a buffer, so a device that stops asking holds the position too). The
            // buffer is what the device asked for, which a sound server may make larger than the
            // size requested at opening: the decoder's own steps tell.
            const double decoded = Mix_GetMusicPosition(static_cast<Mix_Music*>(source.clip->music));
            if (decoded >= 0) {
                const double t = now();
                if (decoded != v.decoded) {
                    const double moved = decoded - v.decoded;
                    if (v.decoded >= 0 && moved > 0 && moved < 0.25)
                        v.decodedStep =
                            v.decodedStep > 0 ? v.decodedStep + (moved - v.decodedStep) * 0.25 : moved;
                    v.decoded = decoded;
                    v.decodedAt = t;
                }
                const double buffer = deviceBuffer(v);
                p = std::max(0.0, decoded + std::min(t - v.decodedAt, buffer) - buffer);
            }
        }
#endif
        if (length > 0)
            p = source.loop() ? std::fmod(p, length) : std::min(p, length);
        return p;
    }

    void seek(AudioSource& source, double seconds) override
    {
        auto& v = source.voice();
        seconds = std::max(0.0, seconds);
        if (v.ownsMusic)
            Mix_SetMusicPosition(seconds);
        // FIXME: effect clips cannot jump on a mixer channel; only their clock moves.
        v.position = seconds;
        v.clockStart = now() - seconds;
        v.decoded = -1;
    }

    void applyVolume(AudioSource& source) override
    {
        auto& v = source.voice();
        if (v.ownsMusic)
            Mix_VolumeMusic(mixVolume(source.effectiveVolume()));
        else if (ownsChannel(source))
            Mix_Volume(v.channel, mixVolume(source.effectiveVolume()));
    }

    void playOneShot(AudioClip& clip, float volume) override
    {
        if (!ensureChunk(clip))
            return;
        const int channel = Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(clip.chunk), 0);
        if (channel >= 0)
            Mix_Volume(channel, mixVolume(volume));
    }

    void update(const std::vector<AudioSource*>& sources, float) override
    {
        for (AudioSource* s : sources) {
            auto& v = s->voice();
            if (!v.playing || v.paused)
                continue;
            const bool alive = v.ownsMusic ? (musicOwner == s && Mix_PlayingMusic())
                                           : ownsChannel(*s) && Mix_Playing(v.channel);
            if (!alive) {
                if (musicOwner == s)
                    musicOwner = nullptr;
                v.playing = false;
                v.ownsMusic = false;
                v.channel = -1;
                v.position = 0;
            }
        }
    }

    void release(AudioClip& clip) override
    {
        if (clip.deviceSession != gSession)
            return; // made by a device session that has closed; the mixer freed it then
        if (musicOwner && musicOwner->clip.get() == &clip)
            musicOwner = nullptr;
        if (clip.music)
            Mix_FreeMusic(static_cast<Mix_Music*>(clip.music));
        if (clip.chunk)
            Mix_FreeChunk(static_cast<Mix_Chunk*>(clip.chunk));
        clip.music = nullptr;
        clip.chunk = nullptr;
    }
};

MixerBackend* gMixer = nullptr;

} // namespace

AudioBackend* OpenMixerBackend()
{
    if (gMixer)
        return gMixer;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Write(std::string("Audio: no sound device: ") + SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, bufferFrames) != 0) {
        Log::Write(std::string("Audio: no sound device: ") + Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(32);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) != 0 && frequency > 0)
        bufferSeconds = static_cast<double>(bufferFrames) / frequency;
    ++gSession;
    gMixer = new MixerBackend();
    return gMixer;
}

void CloseMixerBackend()
{
    if (!gMixer)
        return;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete gMixer;
    gMixer = nullptr;
    // Handles of the closed session are stale now; clips notice by their session number.
    ++gSession;
}

double MixerClipLength(AudioClip& clip)
{
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
    if (!gMixer)
        return 0;
    Mix_Music* music = Mix_LoadMUS(clip.path.c_str());
    if (!music)
        return 0;
    const double d = Mix_MusicDuration(music);
    Mix_FreeMusic(music);
    return d > 0 ? d : 0;
#else
    return 0;
#endif
}

} // namespace platform
