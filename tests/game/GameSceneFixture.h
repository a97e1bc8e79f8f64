// GameSceneFixture: builds the real "GamePlay" scene headless around a chart written by the test,
// and steps it frame by frame through the engine's main-loop step.
#pragma once

#include "ChartBuilder.h"
#include "Library/Crypto.h"
#include "Library/Download.h"
#include "app/scene/SceneController.h"
#include "game/automation/Autoplay.h"
#include "game/run/GameManager.h"
#include "game/run/MovePlayer.h"
#include "game/run/PlayerJump.h"
#include "game/run/PoolObject.h"
#include "game/scene/GamePlayScene.h"
#include "platform/App.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/Resources.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tween.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace gametest {

class GameScene : public ::testing::Test {
public:
    std::filesystem::path dir;

    // The song cache's folder: a chart found no chart leaves it.
    static std::filesystem::path cache() { return Library::Download::pathDownloadFile(); }

    void SetUp() override
    {
        // A parameterised test's name holds a "/" ("ThePausePanel/en_720x1280"): one folder, not two,
        // so removing it leaves nothing behind.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir = std::filesystem::temp_directory_path() /
              ("tambrel-game-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::create_directories(dir);
        platform::Device::SetDataPath(dir.string());
        platform::Resources::SetAssetsPath(std::string(TAMBREL_SOURCE_DIR) + "/assets");
        platform::Log::SetQuiet(std::getenv("TAMBREL_TEST_LOG") == nullptr);
        platform::Log::StartCapture();
        platform::Audio::Init(false);
        platform::Input::Reset();
        SceneController::RegisterScene("GamePlay", BuildGamePlayScene);
    }

    void TearDown() override
    {
        platform::Input::SetSource(nullptr);
        platform::World::Clear();
        platform::Tween::Clear();
        platform::Physics::Clear();
        GameManager::dataSong = {};
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Writes the chart enciphered, as the song cache keeps it, and opens the scene on it.
    void open(const std::vector<ChartBeat>& beats, const std::function<void()>& beforeFirstFrame = {})
    {
        openFile(writeChart(beats, "chart.mid"), beforeFirstFrame);
    }

    std::string writeChart(const std::vector<ChartBeat>& beats, const std::string& name, bool encipher = true)
    {
        const smf::Bytes midi = chartMidi(beats);
        smf::Bytes bytes = midi;
        if (encipher)
            bytes = *Library::Crypto::EncryptFromBytes(midi);
        const auto path = cache() / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }

    void openFile(const std::string& midiPath, const std::function<void()>& beforeFirstFrame = {},
                  const std::string& mp3Path = std::string(TAMBREL_SOURCE_DIR) +
                                               "/assets/songs/copper-road.mp3")
    {
        // The song cache only serves files inside the data folder.
        const auto mp3 = cache() / ("song-" + std::filesystem::path(mp3Path).filename().string());
        std::filesystem::copy_file(mp3Path, mp3, std::filesystem::copy_options::overwrite_existing);
        platform::JSONNode song = platform::JSONNode::NewObject();
        song.Add("Name", platform::JSONNode("Test chart"));
        song.Add("Data", platform::JSONNode("test.mid"));
        song.Add("DataPath", platform::JSONNode(midiPath));
        song.Add("Background", platform::JSONNode("test.mp3"));
        song.Add("BackgroundPath", platform::JSONNode(mp3.string()));
        song.Add("indexColor", platform::JSONNode("0"));
        GameManager::dataSong = song;
        platform::World::LoadSceneNow("GamePlay");
        if (beforeFirstFrame)
            beforeFirstFrame();
    }

    static void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            platform::App::Step(1.0 / 60.0);
    }

    // Steps until `done` holds, at most `limit` frames; false when it never did.
    static bool stepUntil(const std::function<bool()>& done, int limit = 60 * 120)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            step();
        }
        return done();
    }

    // Frames of 1/fps s, as the main loop runs them, until `done` holds, at most `seconds` of them.
    static bool frameUntil(int fps, const std::function<bool()>& done, double seconds)
    {
        for (int i = 0; i < seconds * fps; ++i) {
            if (done())
                return true;
            platform::App::Frame(1.0 / fps);
        }
        return done();
    }

    // A finger down `lateMs` after each beat but the first (in ms from the song's 0, which the game
    // clock reaches at `songStart`) and up 0.1 s later, low in the middle of the screen.
    static std::vector<platform::ScriptedInput::Entry>
    tapsOnBeats(double songStart, const std::vector<int>& beats, int lateMs = 0)
    {
        const platform::Vector2 finger = platform::Input::screenSize() * platform::Vector2(0.5f, 0.15f);
        std::vector<platform::ScriptedInput::Entry> taps;
        for (size_t i = 1; i < beats.size(); ++i) {
            platform::ScriptedInput::Entry down;
            down.t = songStart + (beats[i] + lateMs) / 1000.0;
            down.position = finger;
            down.down = true;
            platform::ScriptedInput::Entry up = down;
            up.t += 0.1;
            up.down = false;
            taps.push_back(down);
            taps.push_back(up);
        }
        return taps;
    }

    static bool courseReady()
    {
        return GameManager::Instance && GameManager::Instance->_playgame &&
               GameManager::Instance->_playgame->activeSelf();
    }

    // Waits for the overlay and starts the run as the overlay's button would.
    static void startRun()
    {
        ASSERT_TRUE(stepUntil(courseReady, 600));
        GameManager::Instance->StartGame();
        step();
    }

    static float rigZ() { return MovePlayer::Instance->transform().position().z; }
};

} // namespace gametest
