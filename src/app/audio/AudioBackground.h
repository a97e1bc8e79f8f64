// AudioBackground: the menu's music player. Plays the song last played (or the first of the
// catalogue) and the previews started from the song list, fetched through the song cache, at the
// music volume of the settings; remembers which song is playing so the list can mark its row.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/json/JSONNode.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {
class AudioSource;
}

class AudioBackground : public platform::Behaviour {
public:
    static inline AudioBackground* Instance = nullptr;
    platform::AudioSource* audioSource = nullptr;

    // "IdMusic" of the song playing or about to play; none when stopped.
    static inline std::optional<std::string> IdMusicCurrent;
    // "IdMusic" of the song that was current when the latest clip finished loading: the row that must
    // lose its playing mark.
    static inline std::optional<std::string> IdMusicPrev;

    // Without a song: the last song played, else the first song of the catalogue.
    static void Play(platform::JSONNode dataSong = {}, std::function<void()> onComplete = {});
    static void Stop(std::function<void()> onComplete = {});
    static void SetVolume();
    static void Mute(bool isMute);

    platform::Routine LoadAudioClip(std::string mp3path, std::function<void()> callback);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // The player of the active object, or null.
    static platform::AudioSource* player();
};
