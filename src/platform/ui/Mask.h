// Mask and RectMask2D: clip the descendants of an object to its rectangle (the viewport of a
// scroll view). Clipping is a scissor rectangle: the screen-aligned bounds of the rectangle,
// intersected with any enclosing mask. Pointer hits outside the clip are ignored as well.
#pragma once

#include "platform/ui/UIBehaviour.h"

namespace platform {

class RectMask2D : public UIBehaviour {};

class Mask : public UIBehaviour {
public:
    bool showMaskGraphic = true; // whether the object's own graphic is drawn
};

} // namespace platform
