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

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

namespace testing_support {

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
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages >> r.residentKb;
        r.residentKb *= ::sysconf(_SC_PAGESIZE) / 1024;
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

// Steps frames until no request is in flight (a failed one then waits for its retry), so two
// readings meet the screen at the same point of its talk with the server however busy the machine.
inline void SettleRequests(const std::function<void()>& step)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (platform::Http::ActiveCount() > 0 && std::chrono::steady_clock::now() < until) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Steps `frames` frames through `step`, building the drawn frame every `drawEvery` of them as the
// window would, and checks that nothing grew over them (both readings with no request in flight).
inline void ExpectSteadyOver(int frames, const std::function<void()>& step, Shown shown = Shown::Still,
                             int drawEvery = 6)
{
    SettleRequests(step);
    const SoakReading before = SoakReading::Take();
    for (int i = 1; i <= frames; ++i) {
        step();
        if (i % drawEvery == 0)
            platform::Canvas::BuildDrawList(720, 1280);
    }
    SettleRequests(step);
    ExpectSteady(before, SoakReading::Take(), shown);
}

} // namespace testing_support
