// MySongsFixture: a fresh data folder with the shipped assets, the player's song folder in it, a
// charter that hands back a real chart (a demo song's chart MIDI) and counts its calls, and frames
// stepped while the worker runs.
#pragma once

#include "Library/Crypto.h"
#include "app/mysongs/ChartWorker.h"
#include "app/mysongs/MySongs.h"
#include "app/store/Language.h"
#include "platform/App.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/Resources.h"
#include "platform/json/Settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

class MySongsFixture : public ::testing::Test {
protected:
    std::filesystem::path root;
    std::atomic<int> charted{0};

    void SetUp() override
    {
        root = std::filesystem::temp_directory_path() /
               ("tambrel-mysongs-" + std::to_string(getpid()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data");
        platform::Settings::Reset();
        platform::Device::SetDataPath((root / "data").string());
        platform::Resources::SetAssetsPath(std::string(TAMBREL_SOURCE_DIR) + "/assets");
        platform::Log::SetQuiet(true);
        Language::SetLanguage("en");
        MySongs::SetCharter(
            [this](const std::string&, const std::function<void(float)>& progress, const std::atomic<bool>&) {
                ++charted;
                progress(0.5f);
                ChartWorker::ChartResult result;
                result.midi = demoChart();
                return result;
            });
    }
    void TearDown() override
    {
        // The end of the app: the persistent host goes and the worker is joined.
        platform::World::Clear();
        platform::Routines::Clear();
        MySongs::SetCharter({});
        platform::Device::SetDataPath("");
        platform::Resources::SetAssetsPath("");
        std::filesystem::remove_all(root);
    }

    static std::vector<uint8_t> demoChart()
    {
        std::ifstream in(std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/morning-lanterns.mid",
                         std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder() const { return root / "data" / "my-songs"; }

    void put(const std::filesystem::path& path, const std::string& bytes) const
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    void putSong(const std::string& name, const std::string& bytes) const { put(folder() / name, bytes); }

    static std::string readAll(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            platform::App::Step(1.0 / 60.0);
    }

    static bool settled()
    {
        for (const MySongs::Entry& entry : MySongs::Entries())
            if (entry.state == MySongs::Entry::State::Waiting ||
                entry.state == MySongs::Entry::State::Charting)
                return false;
        return MySongs::Idle();
    }

    // Frames go on while the worker charts in its own time; the bound is far above what a few short
    // files take, so only a worker that never finishes reaches it.
    template <typename Done> static bool waitFor(Done done, bool stepping = true)
    {
        using namespace std::chrono;
        const auto until = steady_clock::now() + seconds(60);
        while (!done()) {
            if (steady_clock::now() > until)
                return false;
            if (stepping)
                step();
            std::this_thread::sleep_for(milliseconds(1));
        }
        return true;
    }
    static bool settle() { return waitFor(settled); }

    static const MySongs::Entry* entry(const std::string& file)
    {
        static MySongs::Entry found;
        for (const MySongs::Entry& e : MySongs::Entries())
            if (e.file == file)
                return &(found = e);
        return nullptr;
    }
};
