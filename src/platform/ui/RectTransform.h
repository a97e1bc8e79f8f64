// RectTransform: the anchored rectangle of a UI object, a component beside its Transform. The
// anchors pick a point or a stretch of the parent's rectangle, the pivot is the point of this
// rectangle that sits at the anchored position, and sizeDelta is the size beyond the anchor span.
// Units are canvas units (the reference resolution scaled to the window, see Canvas).
//
// The anchored position is the truth; the Transform's localPosition follows it whenever the
// layout is read. A localPosition changed from outside (a tween moving the object) is taken
// over as the new anchored position on the next read, so both ways of moving an object work.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <array>

namespace platform {

class GameObject;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    // The RectTransform of an object, added when it has none.
    static RectTransform* Of(GameObject& object);

    Vector2 anchorMin() const { return aMin; }
    Vector2 anchorMax() const { return aMax; }
    Vector2 pivot() const { return piv; }
    Vector2 sizeDelta() const { return size; }
    Vector2 anchoredPosition() const;
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetAnchoredPosition(Vector2 v);

    // Lower-left and upper-right corners relative to the anchors (the inset form of the same values).
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    // Changes sizeDelta so the rectangle's size along the axis becomes `size`.
    void SetSizeWithCurrentAnchors(Axis axis, float value);
    // Anchors, position and size in one call: a point anchor at `anchor` with the given size.
    void Place(Vector2 anchor, Vector2 pivotPoint, Vector2 position, Vector2 sizeValue);
    // Stretches over the parent with insets (left, bottom) and (right, top).
    void Stretch(Vector2 insetMin = {0, 0}, Vector2 insetMax = {0, 0});

    // The rectangle in this object's own space: the pivot is at (0, 0).
    Rect rect() const;
    // Corners in world (canvas) units: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetWorldCorners() const;
    // A screen point (window pixels) in this object's own space, and whether it falls inside rect().
    Vector2 ScreenToLocal(Vector2 screen) const;
    bool ContainsScreenPoint(Vector2 screen) const { return rect().Contains(ScreenToLocal(screen)); }
    // The parent's rectangle in the parent's own space (the canvas area for a canvas's children).
    Rect parentRect() const;

    // Layout step used by the canvas walk: brings localPosition in line with the anchors against
    // a known parent rectangle and returns this object's rectangle.
    Rect Apply(const Rect& parent);

private:
    friend class Canvas;
    Vector2 anchorReference(const Rect& parent) const;
    Vector2 spanSize(const Rect& parent) const;
    void adoptOutsideMove(const Rect& parent) const;
    void writeLocal(const Rect& parent) const;

    Vector2 aMin{0.5f, 0.5f};
    Vector2 aMax{0.5f, 0.5f};
    Vector2 piv{0.5f, 0.5f};
    Vector2 size{100, 100};
    mutable Vector2 anchored{0, 0};
    mutable Vector2 written{0, 0}; // the localPosition.xy last written by the layout
    mutable bool synced = false;
};

} // namespace platform
