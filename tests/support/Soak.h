// Soak: what a screen left open holds and does, read before and after a long stretch of game time,
// so a test can say the screen costs nothing over time (memory, objects, routines, timers, tweens,
// requests, and the drawing of its frame).
#pragma once

#include "Library/Timer.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/net/Http.h"
#include "platform/render/UIDrawList.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

namespace testing_support {

// The resident memory of this process, in kB.
inline long ResidentKb()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

struct SoakReading {
    long residentKb = 0;
    int objects = 0;
    int behaviours = 0;
    int routines = 0;
    int tweens = 0;
    size_t timers = 0;
    int requests = 0;
    size_t drawVertices = 0;
    size_t drawCommands = 0;
    int64_t renderedTextures = 0;

    // The frame is built as the window would draw it, so text renders and mesh growth count too.
    static SoakReading Take()
    {
        SoakReading r;
        const platform::UIDrawList& list = platform::Canvas::BuildDrawList(720, 1280);
        r.drawVertices = list.vertices.size();
        r.drawCommands = list.commands.size();
        r.residentKb = ResidentKb();
        r.objects = platform::World::ObjectCount();
        r.behaviours = platform::World::BehaviourCount();
        r.routines = platform::Routines::Count();
        r.tweens = platform::Tween::Count();
        r.timers = Library::Timer::timerIds().size();
        r.requests = platform::Http::ActiveCount();
        r.renderedTextures = platform::Text::RenderedTextures();
        return r;
    }
};

// What a stretch of frames shows: a still screen, or one whose texts and meshes change as it is
// played in (then only what it holds is compared).
enum class Shown { Still, Moving };

constexpr int kReadingFrames = 300;

// Checks that nothing the screen holds grew between two readings: resident memory within 5 MB,
// the same objects, behaviours, routines, tweens, timers and requests and, on a still screen, a
// frame of the same size and no text rendered again (it has nothing new to say).
inline void ExpectSteady(const SoakReading& before, const SoakReading& after, Shown shown = Shown::Still)
{
    EXPECT_LT(after.residentKb - before.residentKb, 5 * 1024);
    EXPECT_EQ(after.objects, before.objects);
    EXPECT_EQ(after.behaviours, before.behaviours);
    EXPECT_EQ(after.routines, before.routines);
    EXPECT_EQ(after.tweens, before.tweens);
    EXPECT_EQ(after.timers, before.timers);
    EXPECT_EQ(after.requests, before.requests);
    if (shown == Shown::Moving)
        return;
    EXPECT_EQ(after.drawVertices, before.drawVertices);
    EXPECT_EQ(after.drawCommands, before.drawCommands);
    EXPECT_EQ(after.renderedTextures, before.renderedTextures);
}

// The least of each count over `frames` more frames through `step` (a reading every tenth, a
// millisecond of wall time a frame for the server's replies): a request that comes and goes in the
// background leaves the least where it was, while what grows raises it. A request still out when
// the frames are done keeps the reading going, up to kSettleWall of wall time: on a loaded machine
// a refused request's answer can take longer than the frames' share of wall time, and a reading
// taken while it is out would hold it (and the routine waiting on it) against one taken without.
// A screen that settles with no routine at all may ask for the same wait on its routines
// (`Settle::NoRoutine`): what its refused requests start can outlast the frames too.
constexpr auto kSettleWall = std::chrono::seconds(20);

enum class Settle { NoRequest, NoRoutine };

inline SoakReading LeastOver(int frames, const std::function<void()>& step, Settle settle = Settle::NoRequest)
{
    SoakReading least = SoakReading::Take();
    const auto settleBy = std::chrono::steady_clock::now() + kSettleWall;
    const auto unsettled = [&] {
        return least.requests > 0 || (settle == Settle::NoRoutine && least.routines > 0);
    };
    for (int i = 1; i <= frames || (unsettled() && std::chrono::steady_clock::now() < settleBy); ++i) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (i % 10 != 0)
            continue;
        const SoakReading r = SoakReading::Take();
        least.residentKb = std::min(least.residentKb, r.residentKb);
        least.objects = std::min(least.objects, r.objects);
        least.behaviours = std::min(least.behaviours, r.behaviours);
        least.routines = std::min(least.routines, r.routines);
        least.tweens = std::min(least.tweens, r.tweens);
        least.timers = std::min(least.timers, r.timers);
        least.requests = std::min(least.requests, r.requests);
        least.drawVertices = std::min(least.drawVertices, r.drawVertices);
        least.drawCommands = std::min(least.drawCommands, r.drawCommands);
    }
    least.renderedTextures = SoakReading::Take().renderedTextures;
    return least;
}

// Steps `frames` frames through `step`, building the drawn frame every `drawEvery` of them as the
// window would, and checks that nothing grew over them (each side read as the least over a few
// seconds).
inline void ExpectSteadyOver(int frames, const std::function<void()>& step, Shown shown = Shown::Still,
                             int drawEvery = 6)
{
    const SoakReading before = LeastOver(kReadingFrames, step);
    for (int i = 1; i <= frames; ++i) {
        step();
        if (i % drawEvery == 0)
            platform::Canvas::BuildDrawList(720, 1280);
    }
    ExpectSteady(before, LeastOver(kReadingFrames, step), shown);
}

} // namespace testing_support
