// GameManager: one play of one song, from the download to the end of the run.
#include "game/run/GameManager.h"

#include "Library/Download.h"
#include "Library/Timer.h"
#include "app/audio/AudioBackground.h"
#include "app/dialogs/Toast.h"
#include "app/scene/SceneController.h"
#include "app/store/Language.h"
#include "game/camera/FollowPlayer.h"
#include "game/hud/HoldScreenText.h"
#include "game/rules/RunReport.h"
#include "game/run/ComeBack.h"
#include "game/run/MovePlayer.h"
#include "game/run/PlayerJump.h"
#include "game/run/PoolObject.h"
#include "game/run/RunDriver.h"
#include "game/run/RunScreens.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/json/Settings.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace platform;
using Library::Timer;

namespace {

// Taps are ignored for the first 1500 ms of a run, but a chart may ask for its first hop sooner:
// the piece has no other way off the start tile, so control then comes this long before that hop.
constexpr int controlDelayMs = 1500;
constexpr int firstHopLeadMs = 250;

int controlDelay()
{
    PoolObject* pool = PoolObject::Instance;
    if (!pool || pool->location.size() < 2 || pool->moveSpeed() <= 0)
        return controlDelayMs;
    const double firstHopMs = pool->location[1] / pool->moveSpeed() * 1000.0;
    return static_cast<int>(std::clamp(firstHopMs - firstHopLeadMs, 0.0, double(controlDelayMs)));
}

} // namespace

JSONNode GameManager::DefaultSong()
{
    // The song played when the scene opens without a chosen one: the setting "DefaultSong" when
    // it is a record, else the first demo song.
    JSONNode configured = Settings::Get("DefaultSong");
    if (configured.IsObject() && configured.HasKey("Data") && configured.HasKey("Background"))
        return configured.Clone();
    JSONNode song = JSONNode::NewObject();
    song.Add("Name", JSONNode("Morning Lanterns"));
    song.Add("Data", JSONNode("songs/morning-lanterns.mid"));
    song.Add("Background", JSONNode("songs/morning-lanterns.mp3"));
    return song;
}

void GameManager::Awake()
{
    Instance = this;
    atOnce = startNextAtOnce;
    startNextAtOnce = false;
    Time::timeScale = 1;
    if (dataSong.IsNone())
        dataSong = DefaultSong();
}

void GameManager::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

void GameManager::Start()
{
    AudioBackground::Stop();
    audioSource = gameObject().GetComponent<AudioSource>();
    if (_loading) {
        if (Transform* bar = _loading->transform().Find("LoadingBar"))
            barLoading = bar->gameObject().GetComponent<Slider>();
        if (Transform* text = _loading->transform().Find("LoadingBar/TextPercent"))
            percentText = text->gameObject().GetComponent<Text>();
    }
    DownloadFile();
}

void GameManager::DownloadFile()
{
    Library::Download::downloadSong(
        this, dataSong, [this](const Library::DownloadReport& report) { OnDownloadReport(report); });
}

void GameManager::OnDownloadReport(const std::map<std::string, std::string>& report)
{
    if (auto error = report.find("error"); error != report.end()) {
        FailToMenu("the song could not be downloaded: " + error->second);
        return;
    }
    if (auto percent = report.find("percent"); percent != report.end()) {
        const float p = std::strtof(percent->second.c_str(), nullptr);
        if (percentText)
            percentText->text = std::to_string(static_cast<int>(std::floor(p))) + "%";
        if (barLoading)
            barLoading->SetValue(p / 100.0f);
        return;
    }
    auto get = [&](const char* key) {
        auto it = report.find(key);
        return it == report.end() ? std::string() : it->second;
    };
    midipath = get("MidiPath");
    mp3path = get("Mp3Path");
    // A replay plays only on the very files it was recorded on.
    if (!automation::AcceptSongFiles(midipath, mp3path))
        return;
    CreateGame();
}

void GameManager::FailToMenu(const std::string& reason)
{
    Log::Write("Error: " + reason);
    automation::CurrentReport().error = reason;
    Toast::Show(Language::Get("download_error"), 3000);
    SceneController::GotoScene("Menu");
}

void GameManager::CreateGame()
{
    afterDelay(200, [this] {
        StartCoroutine(LoadAudioClip([this](const std::string&) {
            PoolObject* pool = PoolObject::Instance;
            if (!pool || !pool->createObject(midipath)) {
                if (pool)
                    Library::Download::discardSongFile(midipath);
                FailToMenu("the course could not be built: " +
                           (pool ? pool->errorText : std::string("no pool")));
                return;
            }
            if (percentText)
                percentText->text = "100%";
            if (barLoading)
                barLoading->SetValue(1);
            afterDelay(100, [this] {
                if (_loading)
                    _loading->SetActive(false);
                afterDelay(300, [this] {
                    if (_loading)
                        _loading->SetActive(false);
                    if (_displayGame)
                        _displayGame->SetActive(true);
                    if (atOnce)
                        StartGame();
                    else
                        ShowTapToStart();
                });
            });
        }));
    });
}

void GameManager::afterDelay(int ms, std::function<void()> step)
{
    if (atOnce) {
        step();
        return;
    }
    Timer::PerformWithDelay(
        ms, [step = std::move(step)](const auto&) { step(); }, 1, this);
}

void GameManager::Restart()
{
    StartNextAtOnce(true);
    SceneController::GotoScene("GamePlay");
}

// The engine's loader reads local files at once, so the routine only waits a frame to hand the
// clip over asynchronously, as a real media request would.
Routine GameManager::LoadAudioClip(std::function<void(const std::string&)> callback)
{
    co_await NextFrame{};
    std::shared_ptr<AudioClip> clip = AudioClip::Load(mp3path, AudioClip::LoadType::Streaming);
    if (!clip) {
        // Left in the cache, the same bytes would fail every later try without asking the server.
        Library::Download::discardSongFile(mp3path);
        FailToMenu("the song's MP3 file cannot be loaded: " + mp3path);
        co_return;
    }
    if (audioSource)
        audioSource->clip = clip;
    callback("success");
}

void GameManager::ShowTapToStart()
{
    if (!_playgame)
        return;
    _playgame->SetActive(true);
    if (_playgame->transform().childCount() == 0)
        return;
    GameObject* label = &_playgame->transform().GetChild(0)->gameObject();
    Tween::Cancel(label);
    label->transform().localScale = {1, 1, 1};
    Tween::Scale(label, {1.2f, 1.2f, 1}, 0.7f).SetEase(Ease::InQuad).SetLoopPingPong();
}

void GameManager::StartGame()
{
    if (!isRevie) {
        if (isStartGame)
            return;
        isStartGame = true;
        if (_playgame)
            _playgame->SetActive(false);
        if (FollowPlayer::Instance)
            FollowPlayer::Instance->StartPlay();
        if (MovePlayer::Instance)
            MovePlayer::Instance->Move();
        // The song starts on the next frame, and the rig moves with the song's clock from then on.
        StartCoroutine(playOnNextFrame());
        Timer::PerformWithDelay(
            controlDelay(),
            [](const auto&) {
                // A way back counting down (the run was paused this early) gives control itself.
                if (PlayerJump::Instance && !(ComeBack::Instance && ComeBack::Instance->counting()))
                    PlayerJump::Instance->isControl = true;
            },
            1, this);
        return;
    }
    if (!isPause)
        return;
    isPause = false;
    isStartGame = true;
    isRevie = false;
    if (_playgame)
        _playgame->SetActive(false);
    comeBack();
}

void GameManager::PauseGame()
{
    if (isPause || isComplete || isGameOver)
        return;
    isPause = true;
    if (isStartGame) {
        pauseRun();
    }
    if (RunScreens::Current)
        RunScreens::Current->ShowUIPause();
}

void GameManager::ResumeGame()
{
    if (!isPause)
        return;
    isPause = false;
    if (isStartGame) {
        comeBack();
    }
    if (RunScreens::Current)
        RunScreens::Current->HideUIPause();
}

void GameManager::CompleteGame()
{
    if (isComplete || isGameOver)
        return;
    isComplete = true;
    Timer::PerformWithDelay(
        1000,
        [](const auto&) {
            if (RunScreens::Current)
                RunScreens::Current->ShowUIComplete();
        },
        1, this);
}

void GameManager::GameOver()
{
    if (isComplete || isGameOver)
        return;
    isGameOver = true;
    stopRun();
    Timer::PerformWithDelay(
        1000,
        [](const auto&) {
            if (RunScreens::Current)
                RunScreens::Current->ShowUIGameover();
        },
        1, this);
}

void GameManager::ContinueGame()
{
    if (!isPause) {
        isPause = true;
        pauseRun();
    }
    if (RunScreens::Current)
        RunScreens::Current->ShowUIContinue();
}

void GameManager::SaveMe()
{
    isRevie = true;
    if (PlayerJump* piece = PlayerJump::Instance) {
        piece->onRevive();
        if (piece->isBoom) {
            piece->BombHit(false);
            piece->PlayerPos();
        }
    }
    if (RunScreens::Current)
        RunScreens::Current->clearCombo();
    if (HoldScreenText::Instance)
        HoldScreenText::Instance->ClearScore();
    if (_displayGame)
        _displayGame->SetActive(true);
    ShowTapToStart();
}

Routine GameManager::playOnNextFrame()
{
    co_await NextFrame{};
    if (isGameOver || isPause)
        co_return;
    PlayAudio();
    if (MovePlayer::Instance)
        MovePlayer::Instance->SongStarted(audioSource.get());
    Log::Write("The song starts at " + std::to_string(Time::timeAsDouble) + " s of game time");
}

// A paused song resumes where it stopped; a stopped one starts from the top.
// The rig, the camera and the song move, hold and stop together.
void GameManager::pauseRun()
{
    if (ComeBack::Instance)
        ComeBack::Instance->Cancel();
    if (MovePlayer::Instance)
        MovePlayer::Instance->Pause();
    if (FollowPlayer::Instance)
        FollowPlayer::Instance->Pause();
    PauseAudio();
}

void GameManager::resumeRun()
{
    if (MovePlayer::Instance)
        MovePlayer::Instance->Resume();
    if (FollowPlayer::Instance)
        FollowPlayer::Instance->Resume();
    PlayAudio();
}

// Back from a pause or a continue: a few counts back in the song, with a countdown on them, unless
// nothing is left to land on.
void GameManager::comeBack()
{
    const std::optional<double> from = ComeBack::Instance ? ComeBack::Instance->Begin() : std::nullopt;
    if (!from) {
        resumeRun();
        return;
    }
    if (MovePlayer::Instance)
        MovePlayer::Instance->ResumeFrom(audioSource.get(), *from);
    if (FollowPlayer::Instance)
        FollowPlayer::Instance->Resume();
    PlayAudio();
}

void GameManager::stopRun()
{
    if (MovePlayer::Instance)
        MovePlayer::Instance->Stop();
    if (FollowPlayer::Instance)
        FollowPlayer::Instance->Stop();
    StopAudio();
}

void GameManager::PlayAudio()
{
    if (!audioSource)
        return;
    if (audioSource->isPaused())
        audioSource->UnPause();
    else
        audioSource->Play();
}

void GameManager::PauseAudio()
{
    if (audioSource)
        audioSource->Pause();
}

void GameManager::StopAudio()
{
    if (audioSource)
        audioSource->Stop();
}
