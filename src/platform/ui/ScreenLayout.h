// ScreenLayout: the one rule that decides how the interface is laid out for a window: its size class
// (a phone held upright, a landscape window, a desktop window) and the canvas it gets.
//
// A phone or any window not clearly wider than tall keeps the 720×1280 design scaled to fit, as the
// game has always drawn. A window at least 1.2 times wider than tall is wide: its canvas is made short
// enough that text reads at a useful size (900 units tall on a landscape window, 1080 on a desktop
// window of 900 pixels or more) and never narrower than two phone columns, so the screens place a
// second column beside the first instead of shrinking the phone column into the middle.
#pragma once

#include "platform/core/Math.h"

namespace platform {

enum class SizeClass { Phone, Landscape, Desktop };

struct ScreenLayout {
    SizeClass sizeClass = SizeClass::Phone;
    float scale = 1;               // window pixels per canvas unit
    Vector2 canvasSize{720, 1280}; // the canvas area in canvas units
    // The canvas height every window of this class has at least (a taller window of the class has
    // more): a screen placed for the class fits in it.
    float minCanvasHeight = 1280;

    bool wide() const { return sizeClass != SizeClass::Phone; }
    // The scale that fits something `height` units tall, with `margin` above and below, into this
    // class's canvas; 1 when it fits as it is.
    float FitHeight(float height, float margin) const;

    // The layout of a window of that many pixels; `portrait` is the phone design the narrow layout
    // fits into the window.
    static ScreenLayout For(Vector2 windowPixels, Vector2 portrait = {720, 1280});
    // The layout of the window the UI is drawn in now (Canvas::ScreenSize).
    static ScreenLayout Current();
};

const char* ToString(SizeClass sizeClass);

} // namespace platform
