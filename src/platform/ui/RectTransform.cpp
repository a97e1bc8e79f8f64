// RectTransform: anchor maths and the hand-over between anchored position and localPosition.
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

#include <vector>

namespace platform {

namespace {

// Derives rectangles from anchors, pivot and size, and keeps the anchored position in step with
// the transform's localPosition, which other code may also change. The last position stored here
// is remembered in `written`; a different localPosition counts as an outside move and is converted
// back to an anchored position. rect() finds its size by asking up through the parents, while
// Apply updates positions and has to run from the top down, each result being the next call's
// parent. A root canvas takes its size from Canvas instead of anchors.
Canvas* rootCanvasOn(const GameObject& g)
{
    Canvas* c = g.GetComponent<Canvas>();
    return c && c->isRootCanvas() ? c : nullptr;
}

RectTransform* parentRectTransform(const Transform& t)
{
    Transform* p = t.parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

} // namespace

RectTransform* RectTransform::Of(GameObject& object)
{
    if (auto* rt = object.GetComponent<RectTransform>())
        return rt;
    return object.AddComponent<RectTransform>();
}

Vector2 RectTransform::anchorReference(const Rect& parent) const
{
    // The point that an anchored position of zero stands for. In a parent spanning -50 to 50,
    // anchors 0.25 and 0.75 lie at -25 and 25, and a pivot of 0.5 picks 0.
    Vector2 refMin = parent.min() + parent.size() * aMin;
    Vector2 refMax = parent.min() + parent.size() * aMax;
    return refMin + (refMax - refMin) * piv;
}

Vector2 RectTransform::spanSize(const Rect& parent) const
{
    // The stored size is added to the anchor span: full anchors in a parent 800 wide with size -20
    // give 780, while equal anchors give the size itself.
    return parent.size() * (aMax - aMin) + size;
}

void RectTransform::adoptOutsideMove(const Rect& parent) const
{
    Vector2 local(transform().localPosition);
    if (!synced) {
        // A fresh RectTransform takes the object's current local position as its anchored position.
        anchored = local;
        synced = true;
        written = local;
        return;
    }
    if (local != written) {
        // Uses the current anchors and pivot, so it must run before a setter changes them. A local
        // x of 15 with a reference of 4 gives 11.
        anchored = local - anchorReference(parent);
        written = local;
    }
}

void RectTransform::writeLocal(const Rect& parent) const
{
    Vector2 local = anchored + anchorReference(parent);
    transform().localPosition.x = local.x;
    transform().localPosition.y = local.y;
    // Without this, the next sync would mistake our own write for an outside move.
    written = local;
}

Rect RectTransform::parentRect() const
{
    if (RectTransform* p = parentRectTransform(transform()))
        return p->rect();
    return {};
}

Rect RectTransform::rect() const
{
    Vector2 s;
    if (Canvas* c = rootCanvasOn(gameObject()))
        s = c->size();
    else
        s = spanSize(parentRect());
    // The pivot is the local origin: a width of 200 with pivot 0.25 runs from -50 to 150.
    return {-piv.x * s.x, -piv.y * s.y, s.x, s.y};
}

Rect RectTransform::Apply(const Rect& parent)
{
    if (Canvas* c = rootCanvasOn(gameObject())) {
        Vector2 s = c->size();
        // Puts the canvas's bottom-left corner at the origin of the space it sits in.
        Vector2 local = s * piv;
        transform().localPosition.x = local.x;
        transform().localPosition.y = local.y;
        anchored = local;
        written = local;
        synced = true;
        return {-piv.x * s.x, -piv.y * s.y, s.x, s.y};
    }
    // Adopting comes first, as writing would overwrite an outside move.
    adoptOutsideMove(parent);
    writeLocal(parent);
    Vector2 s = spanSize(parent);
    return {-piv.x * s.x, -piv.y * s.y, s.x, s.y};
}

Vector2 RectTransform::anchoredPosition() const
{
    if (rootCanvasOn(gameObject()))
        return Vector2(transform().localPosition);
    adoptOutsideMove(parentRect());
    return anchored;
}

void RectTransform::SetAnchoredPosition(Vector2 v)
{
    Rect p = parentRect();
    // The new position replaces any outside move, so nothing is adopted, and a later sync must not
    // treat this object as fresh.
    synced = true;
    anchored = v;
    writeLocal(p);
}

void RectTransform::SetAnchorMin(Vector2 v)
{
    SetAnchors(v, aMax);
}
void RectTransform::SetAnchorMax(Vector2 v)
{
    SetAnchors(aMin, v);
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max)
{
    Rect p = parentRect();
    adoptOutsideMove(p);
    aMin = min;
    aMax = max;
    writeLocal(p);
}

void RectTransform::SetPivot(Vector2 v)
{
    Rect p = parentRect();
    adoptOutsideMove(p);
    piv = v;
    writeLocal(p);
}

void RectTransform::SetSizeDelta(Vector2 v)
{
    // No position needs rewriting: the reference point doesn't depend on the object's own size, so
    // the rectangle grows around its pivot.
    size = v;
}

Vector2 RectTransform::offsetMin() const
{
    return anchoredPosition() - size * piv;
}
Vector2 RectTransform::offsetMax() const
{
    return anchoredPosition() + size * (Vector2(1, 1) - piv);
}

void RectTransform::SetOffsetMin(Vector2 v)
{
    // Moves the lower-left corner and keeps the upper-right one. With size 100, pivot 0.5 and
    // position 0, changing -50 to -30 gives size 80 and position 10, so the far edge stays at 50.
    Vector2 offset = v - offsetMin();
    size -= offset;
    SetAnchoredPosition(anchoredPosition() + offset * (Vector2(1, 1) - piv));
}

void RectTransform::SetOffsetMax(Vector2 v)
{
    Vector2 offset = v - offsetMax();
    size += offset;
    SetAnchoredPosition(anchoredPosition() + offset * piv);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float value)
{
    int i = static_cast<int>(axis);
    Rect p = parentRect();
    // The inverse of spanSize: 250 wide in a parent of 400 with anchors 0 to 0.5 needs a size of
    // 50.
    size[i] = value - p.size()[i] * (aMax[i] - aMin[i]);
}

void RectTransform::Place(Vector2 anchor, Vector2 pivotPoint, Vector2 position, Vector2 sizeValue)
{
    aMin = anchor;
    aMax = anchor;
    piv = pivotPoint;
    size = sizeValue;
    SetAnchoredPosition(position);
}

void RectTransform::Stretch(Vector2 insetMin, Vector2 insetMax)
{
    aMin = {0, 0};
    aMax = {1, 1};
    // Insets of 10 and 30 give size -40 and, at pivot 0.5, position -10.
    size = -(insetMin + insetMax);
    // With a full stretch the anchored position is the pivot's offset from where a zero-inset
    // rectangle would put it: left/bottom insets push it in, right/top insets pull it back.
    SetAnchoredPosition(insetMin * (Vector2(1, 1) - piv) - insetMax * piv);
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const
{
    // Bring this object and its ancestors in line first, top down, so the matrices are current.
    std::vector<RectTransform*> chain;
    // The chain ends at the first ancestor without a RectTransform; the topmost entry then gets a
    // default parent rectangle.
    for (const Transform* t = &transform(); t; t = t->parent()) {
        auto* rt = t->gameObject().GetComponent<RectTransform>();
        if (!rt)
            break;
        chain.push_back(rt);
    }
    Rect parent;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        parent = (*it)->Apply(parent);

    Rect r = rect();
    Matrix4 m = transform().localToWorldMatrix();
    auto corner = [&](float x, float y) { return Vector3(m * Vector4(x, y, 0, 1)); };
    // Order: bottom-left, top-left, top-right, bottom-right.
    return {corner(r.x, r.y), corner(r.x, r.yMax()), corner(r.xMax(), r.yMax()), corner(r.xMax(), r.y)};
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const
{
    Canvas* canvas = Canvas::RootOf(gameObject());
    Vector2 point = canvas ? canvas->ScreenToCanvas(screen) : Canvas::ScreenToCanvasPoint(screen);
    GetWorldCorners(); // brings the positions up to date
    Matrix4 m = transform().localToWorldMatrix();
    float a = m[0][0], b = m[0][1], c = m[1][0], d = m[1][1];
    // Inverts the 2×2 rotation and scale part by hand. A scale of 2 gives det 4, and an offset of
    // 10 becomes 2 * 10 / 4 = 5. A zero determinant, as with zero scale, has no inverse and yields
    // the origin.
    float det = a * d - b * c;
    if (det == 0)
        return {0, 0};
    Vector2 q = point - Vector2(m[3][0], m[3][1]);
    return {(d * q.x - c * q.y) / det, (-b * q.x + a * q.y) / det};
}

} // namespace platform
