// AudioBackground: fetches the MP3 through the song cache (and the MIDI alongside, ahead of a run),
// loads it as a streamed clip and swaps it in once loaded, so a playing song keeps playing until the
// next one is ready.
#include "app/audio/AudioBackground.h"

#include "Library/Download.h"
#include "app/progress/LevelData.h"
#include "app/store/Stored.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/SingleInstance.h"

namespace {

// The settings' music volume; a settings object without the value plays at full volume, its default.
float musicVolume()
{
    platform::JSONNode volume = Stored::GetDataSetting("volumeMusic");
    return volume.IsNone() ? 1.0f : volume.AsFloat();
}

} // namespace

void AudioBackground::Awake()
{
    platform::TakeInstance(Instance, this);
    audioSource = gameObject().GetComponent<platform::AudioSource>();
}

void AudioBackground::Start()
{
    audioSource = gameObject().GetComponent<platform::AudioSource>();
}

void AudioBackground::OnDestroy()
{
    platform::ReleaseInstance(Instance, this);
}

platform::AudioSource* AudioBackground::player()
{
    if (!Instance)
        return nullptr;
    if (!Instance->audioSource)
        Instance->audioSource = Instance->gameObject().GetComponent<platform::AudioSource>();
    return Instance->audioSource;
}

void AudioBackground::Play(platform::JSONNode dataSong, std::function<void()> onComplete)
{
    if (!Instance)
        return;
    if (dataSong.IsNone()) {
        dataSong = LevelData::getSongPlayLast();
        if (!dataSong.IsNone() && !IdMusicCurrent)
            IdMusicCurrent = dataSong.Get("IdMusic").Value();
    }
    if (dataSong.IsNone() || dataSong.Get("Background").IsNone())
        return;

    auto loaded = [dataSong, onComplete] {
        IdMusicPrev = IdMusicCurrent;
        Stop([dataSong, onComplete] {
            IdMusicCurrent = dataSong.Get("IdMusic").Value();
            if (platform::AudioSource* source = player()) {
                source->SetVolume(musicVolume());
                source->Play();
            }
            if (onComplete)
                onComplete();
        });
    };
    Library::Download::downloadMp3(Instance, dataSong, [loaded](const Library::DownloadReport& report) {
        if (report.count("error") || !report.count("phase") || report.at("phase") != "ended")
            return;
        if (Instance)
            Instance->StartCoroutine(Instance->LoadAudioClip(report.at("Mp3Path"), loaded));
    });
    // Fetched ahead of a possible run; nothing here waits for it.
    if (!dataSong.Get("Data").IsNone())
        Library::Download::downloadMidi(Instance, dataSong, [](const Library::DownloadReport&) {});
}

void AudioBackground::Stop(std::function<void()> onComplete)
{
    IdMusicCurrent.reset();
    if (platform::AudioSource* source = player())
        source->Stop();
    if (onComplete)
        onComplete();
}

void AudioBackground::SetVolume()
{
    if (platform::AudioSource* source = player())
        source->SetVolume(musicVolume());
}

void AudioBackground::Mute(bool isMute)
{
    if (platform::AudioSource* source = player())
        source->SetMute(isMute);
}

platform::Routine AudioBackground::LoadAudioClip(std::string mp3path, std::function<void()> callback)
{
    // The clip streams from the cached file; its headers are read here and the sound as it plays.
    // The clip is taken up on the next frame, as the engine's media loader would hand it over.
    std::shared_ptr<platform::AudioClip> clip =
        platform::AudioClip::Load(mp3path, platform::AudioClip::LoadType::Streaming);
    co_await platform::NextFrame{};
    if (!clip)
        co_return;
    if (platform::AudioSource* source = player())
        source->clip = clip;
    if (callback)
        callback();
}
