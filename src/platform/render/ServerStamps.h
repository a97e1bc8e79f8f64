// ServerStamps: the display server's own time of the input events behind SDL's. Internal to the
// window's event reading (WindowEvents.cpp).
#pragma once

#include <cstdint>

struct SDL_SysWMmsg;

namespace platform {

enum class ServerEvent { Other, Button, Key, Motion };

// Asks SDL to hand over the window system's own events, each just before the SDL event it becomes.
void EnableServerStamps();
// The kind of input event a window-system message carries and the server's stamp of it (ms of its
// clock); Other for anything else, or a window system that stamps nothing we read.
ServerEvent ServerStampOf(const SDL_SysWMmsg* message, uint32_t& serverMs);

} // namespace platform
