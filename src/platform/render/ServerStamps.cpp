// ServerStamps: X11's input events carry the server's time of the event; SDL keeps only the time it
// read them, once a frame, so the game reads the X event SDL hands over first.
#include "platform/render/ServerStamps.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform {

void EnableServerStamps()
{
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

ServerEvent ServerStampOf(const SDL_SysWMmsg* message, uint32_t& serverMs)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!message || message->subsystem != SDL_SYSWM_X11)
        return ServerEvent::Other;
    const XEvent& x = message->msg.x11.event;
    switch (x.type) {
    case ButtonPress:
    case ButtonRelease:
        serverMs = static_cast<uint32_t>(x.xbutton.time);
        return ServerEvent::Button;
    case KeyPress:
    case KeyRelease:
        serverMs = static_cast<uint32_t>(x.xkey.time);
        return ServerEvent::Key;
    case MotionNotify:
        serverMs = static_cast<uint32_t>(x.xmotion.time);
        return ServerEvent::Motion;
    default:
        return ServerEvent::Other;
    }
#else
    (void)message;
    (void)serverMs;
    return ServerEvent::Other;
#endif
}

} // namespace platform
