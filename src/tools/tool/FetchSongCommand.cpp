// fetch-song: downloads a song's MIDI and MP3 files into the data folder's cache the way the game
// does before a run, with a progress bar on stderr, and prints the completion report.
#include "Library/Download.h"
#include "app/store/ConfigApp.h"
#include "platform/App.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "tools/tool/Commands.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <thread>

namespace tool {

namespace {

void drawBar(float percent)
{
    constexpr int width = 40;
    const int filled = std::clamp(static_cast<int>(percent / 100.0f * width), 0, width);
    std::cerr << "\r[" << std::string(filled, '#') << std::string(width - filled, '-') << "] "
              << static_cast<int>(std::floor(percent)) << "%" << std::flush;
}

} // namespace

int FetchSong(Options& options)
{
    std::optional<std::string> dataDir = options.Value("--data-dir");
    const double timeout = options.Number("--timeout", 300);
    const std::string recordPath = options.Positional("RECORD.json");
    options.Done();

    std::vector<uint8_t> bytes = ReadFileBytes(recordPath);
    platform::JSONNode record = platform::JSONNode::Parse(std::string(bytes.begin(), bytes.end()));
    if (!record.IsObject())
        throw std::runtime_error("'" + recordPath + "' holds no JSON object");

    ConfigApp::Load();
    if (dataDir)
        platform::Device::SetDataPath(*dataDir);
    platform::Device::SetHeadless(true);

    std::optional<Library::DownloadReport> outcome;
    bool barShown = false;
    // No screen here: the routines run on the persistent runner.
    Library::Download::downloadSong(nullptr, record, [&](const Library::DownloadReport& report) {
        if (auto percent = report.find("percent"); percent != report.end()) {
            drawBar(std::stof(percent->second));
            barShown = true;
            return;
        }
        if (!outcome)
            outcome = report;
    });

    // Real time drives the game clock, so progress is sampled every tenth of a second as in the game.
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    while (!outcome) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto now = std::chrono::steady_clock::now();
        platform::App::Step(std::chrono::duration<double>(now - last).count());
        last = now;
        if (std::chrono::duration<double>(now - start).count() > timeout)
            break;
    }
    if (barShown)
        std::cerr << '\n';
    // Leaving drops the transfers still running (and their part files) with the runner.
    if (!outcome) {
        platform::World::Clear();
        platform::Routines::Clear();
        throw std::runtime_error("no answer within " + std::to_string(static_cast<int>(timeout)) + " s");
    }

    platform::JSONNode out = platform::JSONNode::NewObject();
    for (const auto& [key, value] : *outcome)
        out.Add(key, platform::JSONNode(value));
    if (outcome->count("error")) {
        PrintJson(out);
        std::cerr << "tambrel-tool fetch-song: " << outcome->at("error") << '\n';
        platform::World::Clear();
        platform::Routines::Clear();
        return 1;
    }
    PrintJson(out);
    return 0;
}

} // namespace tool
