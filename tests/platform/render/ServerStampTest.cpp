// A press read from a real window (hidden) keeps the X server's stamp of it: the X event SDL hands
// over before the SDL event sets its time, however late the frame reads it; without one, or with a
// stamp on another clock, the press takes SDL's own time of the read. Skipped when no display opens.
#include "platform/input/EventStamp.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>
// After gtest: the X headers define None, Bool and Status as macros.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace platform;

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// Pushes what SDL's X11 backend queues for a press: the X event (when `stampAgeMs` is given, stamped
// that long before now on this machine's monotonic clock, or `foreign` ms of another clock), then
// SDL's own event of it.
void pushPress(const double* stampAgeMs, const uint32_t* foreignMs)
{
    if (stampAgeMs || foreignMs) {
        SDL_SysWMmsg msg{};
        SDL_VERSION(&msg.version);
        msg.subsystem = SDL_SYSWM_X11;
        XEvent& x = msg.msg.x11.event;
        x.type = ButtonPress;
        x.xbutton.time =
            foreignMs ? *foreignMs
                      : static_cast<uint32_t>(static_cast<uint64_t>(std::floor(MonotonicMs() - *stampAgeMs)) &
                                              0xFFFFFFFFu);
        SDL_Event wm{};
        wm.type = SDL_SYSWMEVENT;
        wm.syswm.msg = &msg;
        ASSERT_EQ(SDL_PushEvent(&wm), 1); // SDL keeps its own copy of the message
    }
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.state = SDL_PRESSED;
    down.button.x = 80;
    down.button.y = 120;
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&up), 1);
}

} // namespace

TEST(ServerStamp, APressKeepsTheXServersTimeOfIt)
{
    RendererOptions options;
    options.width = 160;
    options.height = 240;
    options.hidden = true;
    options.targetFrameRate = 0;
    if (!Renderer::Open(options))
        GTEST_SKIP() << "no display to open a window on";
    Renderer::PumpEvents(); // asks SDL for the window system's events from now on
    struct Case {
        const char* what;
        bool stamped;
        double ageMs;
        bool foreign;
        double expectedAgeMs; // how long before the frame's "now" the press is placed
    };
    const uint32_t foreign = static_cast<uint32_t>(std::fmod(MonotonicMs() + 3.6e6, 4294967296.0));
    for (const Case& c :
         std::vector<Case>{{"stamped 40 ms before the read", true, 40, false, 39.5},
                           {"stamped in the millisecond of the read", true, 0, false, 0},
                           {"no X event before it: SDL's time of the read", false, 0, false, 0},
                           {"a stamp of another clock: SDL's time", false, 0, true, 0}}) {
        SCOPED_TRACE(c.what);
        Input::Reset();
        const double now = 100.0;
        Input::BeginFrame(now - 1);
        Input::SetEventClock(now);
        const double pushed = MonotonicMs();
        pushPress(c.stamped ? &c.ageMs : nullptr, c.foreign ? &foreign : nullptr);
        EXPECT_TRUE(Renderer::PumpEvents());
        const double read = MonotonicMs();
        Input::BeginFrame(now);
        ASSERT_EQ(Input::touchCount(), 1);
        // Older by what the test itself took between stamping and reading, and by the millisecond
        // the stamps are rounded to.
        const double ageMs = (now - Input::GetTouch(0).time) * 1000;
        EXPECT_GE(ageMs, c.expectedAgeMs - 1);
        EXPECT_LE(ageMs, c.expectedAgeMs + (read - pushed) + 1);
    }
    Input::Reset();
    Renderer::Close();
}

#endif
