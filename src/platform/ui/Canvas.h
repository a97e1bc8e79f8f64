// Canvas: the root of a UI hierarchy. On a phone-shaped window its area is the reference resolution
// (720×1280) scaled to fit the window: the scale matches the width or the height, whichever keeps the
// whole reference area visible, and the canvas then covers the whole window (taller or wider than the
// reference). A wide window gets the wide canvas of its size class (ScreenLayout).
// Canvas units have the origin at the bottom left, y up; a root canvas sits at world (0, 0), so
// world positions of UI objects are canvas units.
//
// Several canvases draw in sortingOrder (then creation order); a Canvas nested inside another
// canvas's hierarchy is simply part of it.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/UIDrawList.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIBehaviour.h"

#include <vector>

namespace platform {

class Graphic;

// A graphic as the next frame would draw it, for layout checks: its rectangle in its own units,
// the matrix from those units to canvas units, and the clip of the masks above it.
struct DrawnGraphic {
    Graphic* graphic = nullptr;
    class Canvas* canvas = nullptr;
    Rect rect;
    Matrix4 toCanvas{1};
    bool clipped = false;
    Rect clip;       // canvas units
    float alpha = 1; // of the canvas groups above it
    // Inside the content of a scroll view, whose rows cross its viewport's edge as they scroll.
    bool scrolled = false;
};

class Canvas : public UIBehaviour {
public:
    Vector2 referenceResolution{720, 1280};
    int sortingOrder = 0;

    // Window pixels per canvas unit, and the canvas area in canvas units.
    float scaleFactor() const;
    Vector2 size() const;
    Vector2 ScreenToCanvas(Vector2 screen) const { return screen / scaleFactor(); }
    Vector2 CanvasToScreen(Vector2 canvasPoint) const { return canvasPoint * scaleFactor(); }
    bool isRootCanvas() const;

    // The window the UI is laid out for. BuildDrawList sets it; headless runs keep 720×1280
    // unless the main loop says otherwise.
    static void SetScreenSize(int width, int height);
    static Vector2 ScreenSize();
    // The same conversion with the default reference resolution, for code that has no canvas at hand.
    static Vector2 ScreenToCanvasPoint(Vector2 screen);
    static Vector2 CanvasToScreenPoint(Vector2 canvasPoint);

    // Every active root canvas, in draw order.
    static std::vector<Canvas*> ActiveCanvases();
    // The root canvas above (or on) an object, or null.
    static Canvas* RootOf(const GameObject& object);

    // One frame of UI for the renderer: every active canvas in order, in window pixels.
    static const UIDrawList& BuildDrawList(int windowWidth, int windowHeight);
    static const UIDrawList& LastDrawList();
    // Makes BuildDrawList the renderer's UI source, so every frame shows the active canvases.
    static void DrawOnRenderer();

    // Graphics that take the pointer at a screen point, topmost first: raycast targets inside
    // their rectangle and their clip, below no group that lets the pointer through.
    static std::vector<Graphic*> RaycastAll(Vector2 screen);

    // Every graphic the next frame draws (visible, not culled by its clip), canvases in draw order.
    static std::vector<DrawnGraphic> DrawnGraphics();

    // Brings every RectTransform of the active canvases in line (what BuildDrawList does first).
    static void UpdateLayout();

    void Awake() override;
    void OnDestroy() override;

    // Canvas-unit pixel scale in the frame being built (for graphics that rasterise, such as text).
    static float currentPixelScale();

private:
    uint64_t order = 0;
};

} // namespace platform
