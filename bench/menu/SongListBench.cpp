// The song list's own work while a list of 500, 5,000 or 50,000 songs is flung from top to bottom: one engine
// frame per step (lens pass, row life cycle, layout of the rows that exist), with the frame's time measured
// on the thread's CPU clock. Counters: the slowest frame and the most row objects alive at once.
#include "app/store/Global.h"
#include "app/store/Stored.h"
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
#include <vector>

using namespace platform;

namespace {

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The catalogue as the server sends it, kept where the song list reads it.
void keepCatalogue(int songs)
{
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
}

SongsTableView* buildList()
{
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

// Objects alive in the list's content, shown or hidden: what the list keeps in memory.
int rowObjects(const SongsTableView& screen)
{
    int n = 0;
    for (int i = 0; i < screen.tableView->GetNumRows(); ++i)
        n += screen.tableView->GetRow(i)->_view ? 1 : 0;
    return n;
}

// Builds a list of state.range(0) songs and flings it from the top to the bottom; the figures are
// the build's CPU time and the list's own work per frame (median and worst), which must not grow with
// the catalogue.
void BM_FlingSongList(benchmark::State& state)
{
    const int songs = static_cast<int>(state.range(0));
    const auto data = std::filesystem::temp_directory_path() / "tambrel-bench-songlist";
    std::filesystem::remove_all(data);
    Device::SetDataPath(data.string());
    Log::SetQuiet(true);
    Stored::Load();
    keepCatalogue(songs);
    double worst = 0, firstPass = 0, build = 0;
    std::vector<double> frames;
    int mostRows = 0, mostObjects = 0;
    int pass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        World::Clear();
        const double beforeBuild = cpuSeconds();
        SongsTableView* screen = buildList();
        const double built = cpuSeconds() - beforeBuild;
        if (pass > 0)
            build = std::max(build, built);
        const float end = screen->tableView->_scrollHeight - screen->tableView->heightTableView;
        state.ResumeTiming();
        // A fling: 90 units a frame, the speed of a quick flick, from the top to the bottom.
        for (float y = 0; y < end; y += 90) {
            screen->tableView->ScrollToY(y, 0);
            const double before = cpuSeconds();
            App::Step(1.0 / 60.0);
            const double spent = cpuSeconds() - before;
            if (pass == 0) {
                firstPass = std::max(firstPass, spent);
            } else {
                worst = std::max(worst, spent);
                frames.push_back(spent);
            }
            mostRows = std::max(mostRows, liveRows(*screen));
        }
        mostObjects = std::max(mostObjects, rowObjects(*screen));
        ++pass;
    }
    std::sort(frames.begin(), frames.end());
    // The first pass of a process also opens the font faces and the language table the app opens at
    // start-up; the later passes are the list's own work.
    state.counters["build_ms"] = build * 1000.0;
    state.counters["first_pass_worst_ms"] = firstPass * 1000.0;
    state.counters["median_frame_ms"] = frames.empty() ? 0 : frames[frames.size() / 2] * 1000.0;
    state.counters["worst_frame_ms"] = worst * 1000.0;
    state.counters["most_live_rows"] = mostRows;
    state.counters["row_objects_kept"] = mostObjects;
    World::Clear();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_FlingSongList)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
