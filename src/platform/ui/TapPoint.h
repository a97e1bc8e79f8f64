// TapPoint: where a finger lands to tap a UI object named by its scene path (see ScenePath): the
// centre of the object's rectangle on screen, as the layout stands at that moment.
#pragma once

#include "platform/core/Math.h"

#include <string>

namespace platform {

// True with the point in window pixels (origin bottom left); false with why the path names
// nothing a finger can tap (no such object, a hidden one, one outside every canvas, or one whose
// centre lies outside the window, such as a list row scrolled away).
bool TapPointOfPath(const std::string& path, Vector2& screen, std::string& problem);

} // namespace platform
