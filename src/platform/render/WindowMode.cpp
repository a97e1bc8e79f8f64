// WindowMode: the game's window in full screen (at the desktop's own size) and back. Kept beside the
// window's events, apart from the drawing code; the window is the one the renderer draws into.
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

#include <SDL.h>

namespace platform {

bool Renderer::SetFullScreen(bool on)
{
    SDL_Window* window = IsOpen() ? SDL_GL_GetCurrentWindow() : nullptr;
    if (!window)
        return false;
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Write(std::string("Renderer: full screen refused: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool Renderer::IsFullScreen()
{
    SDL_Window* window = IsOpen() ? SDL_GL_GetCurrentWindow() : nullptr;
    return window &&
           (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

} // namespace platform
