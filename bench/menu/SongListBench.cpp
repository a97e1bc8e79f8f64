// The song list's own work while a 500-song list is flung from top to bottom: one engine frame per
// step (lens pass, row life cycle, layout of the rows that exist), with the frame's time measured on
// the thread's CPU clock. Counters: the slowest frame and the most row objects alive at once.
#include "app/Global.h"
#include "app/Stored.h"
#include "menu/SongsTableView.h"
#include "platform/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

using namespace platform;

namespace {

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

SongsTableView* buildList(int songs)
{
    World::Clear();
    JSONNode catalogue = JSONNode::NewObject();
    catalogue["isLoad"] = true;
    for (int i = 1; i <= songs; ++i) {
        JSONNode record = JSONNode::NewObject();
        record["IdMusic"] = std::to_string(i);
        record["Name"] = "Song number " + std::to_string(i);
        record["Songer"] = "Tambrel Studio";
        record["Level"] = std::to_string(1 + i / 50);
        record["StarRequired"] = std::to_string(i / 50 * 6);
        catalogue["data"].Add(record);
    }
    Global::dataLoadSongs = catalogue;
    GameObject* canvas = GameObject::Create("Canvas");
    RectTransform::Of(*canvas);
    canvas->AddComponent<Canvas>();
    GameObject* page = GameObject::Create("Page", &canvas->transform());
    RectTransform::Of(*page)->Place({0.5f, 1}, {0.5f, 1}, {0, -140}, {720, 960});
    SongsTableView* screen = SongsTableView::Create(&page->transform());
    App::Step(1.0 / 60.0);
    App::Step(1.0 / 60.0);
    return screen;
}

int liveRows(const SongsTableView& screen)
{
    int n = 0;
    for (int i = 0; i < screen.tableView->GetNumRows(); ++i) {
        const auto* row = screen.tableView->GetRow(i);
        n += row->_view && row->_view->activeSelf() ? 1 : 0;
    }
    return n;
}

void BM_FlingFiveHundredSongs(benchmark::State& state)
{
    const auto data = std::filesystem::temp_directory_path() / "tambrel-bench-songlist";
    std::filesystem::remove_all(data);
    Device::SetDataPath(data.string());
    Log::SetQuiet(true);
    Stored::Load();
    double worst = 0, firstPass = 0;
    int mostRows = 0;
    int pass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SongsTableView* screen = buildList(500);
        const float end = screen->tableView->_scrollHeight - screen->tableView->heightTableView;
        state.ResumeTiming();
        // A fling: 90 units a frame, the speed of a quick flick, from the top to the bottom.
        for (float y = 0; y < end; y += 90) {
            screen->tableView->ScrollToY(y, 0);
            const double before = cpuSeconds();
            App::Step(1.0 / 60.0);
            const double spent = cpuSeconds() - before;
            (pass == 0 ? firstPass : worst) = std::max(pass == 0 ? firstPass : worst, spent);
            mostRows = std::max(mostRows, liveRows(*screen));
        }
        ++pass;
    }
    // The first pass of a process also opens the font faces and the language table the app opens at
    // start-up; the later passes are the list's own work.
    state.counters["first_pass_worst_ms"] = firstPass * 1000.0;
    state.counters["worst_frame_ms"] = worst * 1000.0;
    state.counters["most_live_rows"] = mostRows;
    World::Clear();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_FlingFiveHundredSongs)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
