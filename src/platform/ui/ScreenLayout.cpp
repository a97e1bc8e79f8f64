// ScreenLayout: the size classes' thresholds and canvases.
#include "platform/ui/ScreenLayout.h"

#include "platform/ui/Canvas.h"

#include <algorithm>

namespace platform {

namespace {

// Wider than this share of its height, a window gets the wide layout; a square-ish window keeps
// the phone column, which still fits it well.
constexpr float kWideAspect = 1.2f;
// From this window height (pixels) a wide window is a desktop window: it has room for a taller canvas.
constexpr float kDesktopHeightPixels = 900;

struct WideCanvas {
    float height;   // canvas units the window's height shows
    float minWidth; // canvas units the window's width shows at least: two phone columns and a margin
};
constexpr WideCanvas kLandscape{900, 1440};
constexpr WideCanvas kDesktop{1080, 1600};

} // namespace

ScreenLayout ScreenLayout::For(Vector2 windowPixels, Vector2 portrait)
{
    const float w = std::max(1.0f, windowPixels.x), h = std::max(1.0f, windowPixels.y);
    ScreenLayout layout;
    WideCanvas wide{};
    if (w < kWideAspect * h) {
        layout.sizeClass = SizeClass::Phone;
        layout.scale = std::min(w / std::max(1.0f, portrait.x), h / std::max(1.0f, portrait.y));
        layout.minCanvasHeight = portrait.y;
    } else {
        layout.sizeClass = h >= kDesktopHeightPixels ? SizeClass::Desktop : SizeClass::Landscape;
        wide = layout.sizeClass == SizeClass::Desktop ? kDesktop : kLandscape;
        layout.scale = std::min(h / wide.height, w / wide.minWidth);
        layout.minCanvasHeight = wide.height;
    }
    layout.scale = std::max(1e-4f, layout.scale);
    layout.canvasSize = Vector2(w, h) / layout.scale;
    return layout;
}

float ScreenLayout::FitHeight(float height, float margin) const
{
    if (height <= 0)
        return 1;
    return std::clamp((minCanvasHeight - 2 * margin) / height, 0.1f, 1.0f);
}

ScreenLayout ScreenLayout::Current()
{
    return For(Canvas::ScreenSize());
}

const char* ToString(SizeClass sizeClass)
{
    switch (sizeClass) {
    case SizeClass::Phone:
        return "phone";
    case SizeClass::Landscape:
        return "landscape";
    case SizeClass::Desktop:
        return "desktop";
    }
    return "phone";
}

} // namespace platform
