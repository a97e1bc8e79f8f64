// WindowEvents: the window's SDL events turned into the game's input. The mouse is finger 0,
// Space in play holds finger 1 low in the middle of the screen, Escape and Android's back are the
// back key, and typed text goes to the focused text field. Kept apart from the drawing code so that
// programs which only draw do not need the input module.
#include "platform/input/EventStamp.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/render/ServerStamps.h"

#include <SDL.h>

namespace platform {

namespace {

bool gMouseDown = false;
std::function<void(bool)> gPauseListener;
std::function<void(const std::string&)> gDropListener;

void notifyPause(bool paused)
{
    if (gPauseListener)
        gPauseListener(paused);
}

// The window system's last input event, which SDL hands over just before the SDL event it becomes.
ServerEvent gStampKind = ServerEvent::Other;
uint32_t gStampMs = 0;

// How old an SDL event of `kind` is when the frame reads its events at `readMs` (CLOCK_MONOTONIC):
// by the server's stamp of the event behind it where there is one, else by SDL's, which is only the
// time SDL took it from the server (once a frame, when the game asks).
double ageOf(const SDL_Event& e, ServerEvent kind, double readMs)
{
    const bool stamped = gStampKind == kind;
    gStampKind = ServerEvent::Other;
    double age = 0;
    if (stamped && ServerStampAge(gStampMs, readMs, age))
        return age;
    return static_cast<double>(SDL_GetTicks() - e.common.timestamp) / 1000.0;
}

bool mapKey(SDL_Keycode code, Key& key)
{
    switch (code) {
    case SDLK_ESCAPE:
        key = Key::Escape;
        return true;
    case SDLK_AC_BACK:
        key = Key::Back;
        return true;
    case SDLK_r:
        key = Key::R;
        return true;
    case SDLK_F11:
        key = Key::F11;
        return true;
    case SDLK_SPACE:
        key = Key::Space;
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        key = Key::Return;
        return true;
    case SDLK_BACKSPACE:
        key = Key::Backspace;
        return true;
    case SDLK_DELETE:
        key = Key::Delete;
        return true;
    case SDLK_LEFT:
        key = Key::Left;
        return true;
    case SDLK_RIGHT:
        key = Key::Right;
        return true;
    case SDLK_UP:
        key = Key::Up;
        return true;
    case SDLK_DOWN:
        key = Key::Down;
        return true;
    case SDLK_HOME:
        key = Key::Home;
        return true;
    case SDLK_END:
        key = Key::End;
        return true;
    case SDLK_TAB:
        key = Key::Tab;
        return true;
    default:
        return false;
    }
}

// Window coordinates (points from the top left) to drawable pixels from the bottom left.
Vector2 toScreen(Uint32 windowId, int x, int y)
{
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    int ww = 0, wh = 0, dw = Renderer::width(), dh = Renderer::height();
    if (window) {
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
    }
    const float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
    return {static_cast<float>(x) * sx, static_cast<float>(dh) - static_cast<float>(y) * sy};
}

} // namespace

void Renderer::SetPauseListener(std::function<void(bool)> listener)
{
    gPauseListener = std::move(listener);
}

void Renderer::SetDropListener(std::function<void(const std::string&)> listener)
{
    gDropListener = std::move(listener);
}

bool Renderer::PumpEvents()
{
    if (!IsOpen())
        return true;
    // The game clock's "now" for this frame's events (Input::SetEventClock) is this moment: a tap
    // keeps its time before it, however late in the frame it is read.
    const double readMs = MonotonicMs();
    bool keepOpen = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_SYSWMEVENT:
            gStampKind = ServerStampOf(e.syswm.msg, gStampMs);
            break;
        case SDL_QUIT:
            keepOpen = false;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                // The window system may have lost the pixels the kept frame left on screen.
                Renderer::RequestRedraw();
                break;
            default:
                break;
            }
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                keepOpen = false;
            } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                notifyPause(true);
            } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                notifyPause(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Fingers cannot stay down on a window that no longer gets their release.
                Input::CancelAll();
                gMouseDown = false;
            }
            break;
        // Phones report the app leaving and regaining the screen directly.
        case SDL_APP_WILLENTERBACKGROUND:
            notifyPause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            notifyPause(false);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) {
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                gMouseDown = down;
                const double at = Input::EventTime(ageOf(e, ServerEvent::Button, readMs));
                Input::QueuePointer(0, toScreen(e.button.windowID, e.button.x, e.button.y), down, at);
            }
            break;
        case SDL_MOUSEMOTION:
            if (gMouseDown) {
                const double at = Input::EventTime(ageOf(e, ServerEvent::Motion, readMs));
                Input::QueuePointerMove(0, toScreen(e.motion.windowID, e.motion.x, e.motion.y), at);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            Key key;
            if (e.key.repeat || !mapKey(e.key.keysym.sym, key))
                break;
            Input::QueueKey(key, down);
            const double at = Input::EventTime(ageOf(e, ServerEvent::Key, readMs));
            if (key == Key::Space)
                Input::QueueSpaceFinger(down, at);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Input::QueueScroll(toScreen(e.wheel.windowID, x, y),
                               Vector2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) * flip);
            break;
        }
        case SDL_TEXTINPUT:
            Input::QueueText(e.text.text);
            break;
        case SDL_DROPFILE:
            if (e.drop.file) {
                const std::string path = e.drop.file;
                SDL_free(e.drop.file);
                if (gDropListener)
                    gDropListener(path);
            }
            break;
        default:
            break;
        }
    }
    return keepOpen;
}

} // namespace platform
