// MixerBackend: sound through SDL_mixer. Music clips stream through the mixer's single music
// channel, their position counted in the sample frames the device takes from the mixer (SDL's audio
// thread records each fill); effect clips play on mixer channels, their position kept by a clock
// started at play and corrected on pause and seek.
#include "platform/audio/Audio.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/FillRecord.h"
#include "platform/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace platform {

namespace {

int gSession = 0;
// What the open session has loaded and not yet freed: closing the device frees them, since the mixer
// does not, and the clips holding them only find out by their session number later.
std::unordered_set<Mix_Music*> gMusics;
std::unordered_set<Mix_Chunk*> gChunks;
// The device buffer asked for at opening, in sample frames.
constexpr int bufferFrames = 1024;
// The device's sample frames a second and bytes a frame, as it opened.
double gRate = 44100;
int gBytesPerFrame = 4;
FillRecord gFills;
// Fills kept per song for HeardAt: a second and a half of 23 ms fills.
constexpr size_t keptFills = 64;

double now()
{
    return Audio::Clock();
}

// SDL's audio thread, after each fill of the device's buffer: the only code of ours that runs there.
// It notes the fill's size and time and touches nothing else.
void SDLCALL onFill(void*, Uint8*, int len)
{
    gFills.Add(static_cast<uint32_t>(len / gBytesPerFrame), now());
}

int mixVolume(float v)
{
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// The music sounds `seconds` into the clip from the next sample frame the device takes: called right
// after the mixer starts, resumes or moves the music, so any fill already counted was mixed before.
void anchor(AudioSource::Voice& v, double seconds)
{
    const DeviceFill last = gFills.Last();
    v.anchorSeconds = seconds;
    v.anchorFrames = last.frames;
    v.anchorFill = last.count;
    v.fills.assign(1, DeviceFill{last.count, last.frames, 0, now(), -1});
}

// The music's seconds at the `frames`th sample frame the device takes.
double musicAt(const AudioSource::Voice& v, double frames)
{
    return v.anchorSeconds + std::max(0.0, frames - static_cast<double>(v.anchorFrames)) / gRate;
}

// The last fill, kept in the song's list when it is new.
DeviceFill lastFill(AudioSource::Voice& v)
{
    const DeviceFill last = gFills.Last();
    if (!v.fills.empty() && last.count > v.fills.back().count) {
        v.fills.push_back(last);
        if (v.fills.size() > keptFills)
            v.fills.erase(v.fills.begin());
    }
    return last;
}

double fitClip(const AudioSource& source, double p)
{
    const double length = source.clip ? source.clip->length : 0;
    if (length > 0)
        p = source.loop() ? std::fmod(p, length) : std::min(p, length);
    return p;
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
            Mix_Music* music = Mix_LoadMUS(clip.path.c_str());
            clip.music = music;
            if (music)
                gMusics.insert(music);
            else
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
            Mix_Chunk* chunk = Mix_LoadWAV(clip.path.c_str());
            clip.chunk = chunk;
            if (chunk)
                gChunks.insert(chunk);
            else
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
            anchor(v, from);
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
        applyVolume(source);
    }

    void pause(AudioSource& source) override
    {
        auto& v = source.voice();
        v.position = position(source);
        v.paused = true;
        if (v.ownsMusic) {
            Mix_PauseMusic();
            // All the music mixed so far sounds; it resumes from there.
            anchor(v, musicAt(v, static_cast<double>(gFills.Last().frames)));
        } else if (ownsChannel(source))
            Mix_Pause(v.channel);
    }

    void unpause(AudioSource& source) override
    {
        auto& v = source.voice();
        v.paused = false;
        v.clockStart = now() - v.position;
        if (v.ownsMusic) {
            Mix_ResumeMusic();
            anchor(v, v.anchorSeconds);
        } else if (ownsChannel(source))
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
        if (!v.ownsMusic)
            return fitClip(source, now() - v.clockStart);
        // Until the device takes the music's first frames the speaker stands where it starts.
        const DeviceFill last = lastFill(v);
        if (last.count <= v.anchorFill)
            return fitClip(source, v.anchorSeconds);
        return fitClip(source, musicAt(v, SpeakerFrames(last, now(), gRate)));
    }

    AudioSource::Heard heardAt(AudioSource& source, double when, double& seconds) override
    {
        auto& v = source.voice();
        if (!v.ownsMusic)
            return v.channel >= 0 ? AudioSource::Heard::NoRecord : AudioSource::Heard::Lost;
        lastFill(v);
        if (v.fills.empty() || when < v.fills.front().at)
            return AudioSource::Heard::Lost;
        double frames = 0;
        if (!HeardFrames(v.fills, when, gRate, frames))
            return AudioSource::Heard::Later;
        seconds = fitClip(source, musicAt(v, frames));
        return AudioSource::Heard::Known;
    }

    void seek(AudioSource& source, double seconds) override
    {
        auto& v = source.voice();
        seconds = std::max(0.0, seconds);
        if (v.ownsMusic) {
            Mix_SetMusicPosition(seconds);
            anchor(v, seconds);
        }
        // FIXME: effect clips cannot jump on a mixer channel; only their clock moves.
        v.position = seconds;
        v.clockStart = now() - seconds;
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
            return; // made by a device session that has closed, which freed it
        if (musicOwner && musicOwner->clip.get() == &clip)
            musicOwner = nullptr;
        if (auto* music = static_cast<Mix_Music*>(clip.music); music && gMusics.erase(music))
            Mix_FreeMusic(music);
        if (auto* chunk = static_cast<Mix_Chunk*>(clip.chunk); chunk && gChunks.erase(chunk))
            Mix_FreeChunk(chunk);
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
    if (Mix_QuerySpec(&frequency, &format, &channels) != 0 && frequency > 0 && channels > 0) {
        gRate = frequency;
        gBytesPerFrame = std::max(1, static_cast<int>(SDL_AUDIO_BITSIZE(format)) / 8 * channels);
    }
    gFills.Clear();
    Mix_SetPostMix(onFill, nullptr);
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
    Mix_SetPostMix(nullptr, nullptr);
    for (Mix_Music* music : gMusics)
        Mix_FreeMusic(music);
    for (Mix_Chunk* chunk : gChunks)
        Mix_FreeChunk(chunk);
    gMusics.clear();
    gChunks.clear();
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
