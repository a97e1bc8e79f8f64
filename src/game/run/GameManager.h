// GameManager: runs one play of one song: download, loading bar, audio load, course build, tap to
// start, pause and resume, the end of the course, the fall and the continue.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/json/JSONNode.h"

#include <functional>
#include <map>
#include <string>

namespace platform {
class AudioSource;
class Slider;
class Text;
} // namespace platform

class GameManager : public platform::Behaviour {
public:
    static inline GameManager* Instance = nullptr;
    // The song record of the run; survives scene changes.
    static inline platform::JSONNode dataSong;
    // The record used when the scene opens without one (configuration: "DefaultSong" setting).
    static platform::JSONNode DefaultSong();

    bool onMeteor = false;
    bool isRevie = false;
    platform::Ref<platform::GameObject> _loading;
    platform::Ref<platform::GameObject> _displayGame;
    platform::Ref<platform::GameObject> _playgame;
    platform::Ref<platform::Slider> barLoading;
    platform::Ref<platform::Text> percentText;
    platform::Ref<platform::AudioSource> audioSource;
    std::string midipath;
    std::string mp3path;
    bool isComplete = false;
    bool isGameOver = false;
    bool isPause = false;
    bool isStartGame = false;

    // Plays the song again from its top in one step: the scene is built again and the run starts at
    // once, with no loading pauses and no tap to start (the song's files are on the device already).
    static void Restart();
    // The next visit of the scene starts its run at once, as a restart does (a replay of such a run).
    static void StartNextAtOnce(bool atOnce) { startNextAtOnce = atOnce; }
    // This run started at once, without a tap to start.
    bool startedAtOnce() const { return atOnce; }

    void StartGame();
    void PauseGame();
    void ResumeGame();
    bool isPauseGame() const { return isPause; }
    void CompleteGame();
    void GameOver();
    void ContinueGame();
    void SaveMe();

    void PlayAudio();
    void PauseAudio();
    void StopAudio();

    void ShowTapToStart();
    void CreateGame();
    void DownloadFile();
    platform::Routine LoadAudioClip(std::function<void(const std::string&)> callback);
    // One report of the song download ("percent", "error", or the finished paths).
    void OnDownloadReport(const std::map<std::string, std::string>& report);
    // The run cannot start: the download-error toast, a log line, back to "Menu".
    void FailToMenu(const std::string& reason);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static inline bool startNextAtOnce = false;
    bool atOnce = false;
    // Runs `step` after `ms`, or now for a run that starts at once.
    void afterDelay(int ms, std::function<void()> step);
    void pauseRun();
    void resumeRun();
    void comeBack();
    void stopRun();
    platform::Routine playOnNextFrame();
};
