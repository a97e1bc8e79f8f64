// Canvas: the canvas registry, the scale to the window, and the hierarchy walk shared by the
// draw-list build and the pointer raycast (the same order, so what is drawn last is hit first).
#include "platform/ui/Canvas.h"

#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"
#include "platform/ui/ScreenLayout.h"
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace platform {

namespace {

// Everything here runs on one recursive walk from each active root canvas down its children,
// carrying matrix, group alpha, raycast blocking and clip. Layout refresh, draw-list build,
// drawn-graphics query and raycast differ only in the visitor they pass. The walk applies each
// RectTransform on the way, so even a raycast updates the layout. Canvases enter a process-wide
// registry on Awake and leave on OnDestroy. That registry also holds the window size, which must
// be set before scales are read, and the single draw list each build overwrites.
struct Registry {
    std::vector<Canvas*> canvases;
    uint64_t serial = 0;
    int screenW = 720;
    int screenH = 1280;
    float pixelScale = 1;
    UIDrawList list;
};

Registry& R()
{
    static Registry r;
    return r;
}

// Passed by value down the walk, so what one object changes reaches its own subtree but not its
// siblings. clipRect means something only while clip is true.
struct WalkState {
    Matrix4 m{1};
    float alpha = 1;
    bool blocks = true;
    bool clip = false;
    Rect clipRect;
};

// Rectangles that don't meet give zero width or height, not a negative one: x 0..10 against x
// 20..30 yields x0 = 20, x1 = 10 and a width of 0.
Rect intersect(const Rect& a, const Rect& b)
{
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// All four corners are transformed because rotation can make any of them the extreme one. A
// 100×100 rectangle turned by 45° comes back about 141 wide and high.
Rect boundsOf(const Matrix4& m, const Rect& r)
{
    Vector2 pts[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
    Vector2 lo(1e30f), hi(-1e30f);
    for (Vector2 p : pts) {
        Vector2 w(m * Vector4(p, 0, 1));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Visits every drawable graphic of a canvas in draw order with its matrix (local → canvas units),
// its rectangle, the group state and the clip.
template <typename Visit>
void walk(GameObject& g, const Rect& parentRect, WalkState st, bool isRoot, Visit& visit)
{
    // Returning here skips the whole subtree, so rectangles below an inactive object aren't laid
    // out either.
    if (!g.activeSelf() || g.IsDestroying())
        return;
    auto* rt = g.GetComponent<RectTransform>();
    Rect r = rt ? rt->Apply(parentRect) : parentRect;
    st.m = isRoot ? g.transform().localMatrix() : st.m * g.transform().localMatrix();

    bool masks = false;
    bool hideOwnGraphic = false;
    // Group and mask state is gathered in a pass of its own before any graphic is visited, so the
    // order of components on the object doesn't matter.
    for (const auto& c : g.Components()) {
        if (c->IsDestroying())
            continue;
        if (auto* group = dynamic_cast<CanvasGroup*>(c.get()); group && group->enabled()) {
            // With 0.5 from above and 0.8 here, the result is 0.4, or 0.8 when the group ignores
            // its parents.
            st.alpha = group->ignoreParentGroups ? group->alpha : st.alpha * group->alpha;
            st.blocks =
                group->ignoreParentGroups ? group->blocksRaycasts : st.blocks && group->blocksRaycasts;
        } else if (auto* mask = dynamic_cast<Mask*>(c.get()); mask && mask->enabled()) {
            masks = true;
            hideOwnGraphic = !mask->showMaskGraphic;
        } else if (auto* rectMask = dynamic_cast<RectMask2D*>(c.get()); rectMask && rectMask->enabled()) {
            masks = true;
        }
    }
    for (const auto& c : g.Components()) {
        if (c->IsDestroying())
            continue;
        if (auto* graphic = dynamic_cast<Graphic*>(c.get()); graphic && graphic->enabled())
            visit(*graphic, st, r, hideOwnGraphic);
    }
    // The clip is set after this object's own graphics were visited, so a mask limits its children
    // and not itself. It is an axis-aligned box in canvas units; a rotated mask clips to its
    // bounds.
    if (masks) {
        Rect b = boundsOf(st.m, r);
        st.clipRect = st.clip ? intersect(st.clipRect, b) : b;
        st.clip = true;
    }
    // A handler may reparent objects; walk a snapshot of the children.
    std::vector<Transform*> children = g.transform().Children();
    // Children come after their parent's graphics and in sibling order, so they draw over the
    // parent and later siblings over earlier ones.
    for (Transform* child : children)
        walk(child->gameObject(), r, st, false, visit);
}

void walkCanvas(Canvas& canvas, auto& visit)
{
    walk(canvas.gameObject(), Rect{}, WalkState{}, true, visit);
}

// Whether a visited graphic makes it into the frame: visible, and not scrolled out of its clip.
bool isDrawn(const Graphic& graphic, const WalkState& st, const Rect& r, bool hidden)
{
    if (hidden || st.alpha <= 0 || graphic.color.a * graphic.stateTint.a <= 0)
        return false;
    if (st.clip) {
        Rect overlap = intersect(st.clipRect, boundsOf(st.m, r));
        if (overlap.width <= 0 || overlap.height <= 0)
            return false;
    }
    return true;
}

// For each ScrollRect above the object, climbs again from the object towards it, looking for its
// content. Something beside the content, under the same ScrollRect, therefore doesn't count.
bool insideScrollContent(const GameObject& object)
{
    for (const Transform* t = object.transform().parent(); t; t = t->parent())
        if (auto* scroll = t->gameObject().GetComponent<ScrollRect>())
            for (const Transform* u = &object.transform(); u && u != t; u = u->parent())
                if (scroll->content && &scroll->content->gameObject() == &u->gameObject())
                    return true;
    return false;
}

} // namespace

void Canvas::Awake()
{
    UIBehaviour::Awake();
    order = ++R().serial;
    R().canvases.push_back(this);
}

void Canvas::OnDestroy()
{
    // The registry holds bare pointers; without this, the next ActiveCanvases would read a
    // destroyed canvas.
    std::erase(R().canvases, this);
}

float Canvas::scaleFactor() const
{
    return ScreenLayout::For(ScreenSize(), referenceResolution).scale;
}

Vector2 Canvas::size() const
{
    // At a scale of 1.5, a 1080×2400 window is 720×1600 units.
    return Vector2(R().screenW, R().screenH) / scaleFactor();
}

bool Canvas::isRootCanvas() const
{
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>())
            return false;
    return true;
}

void Canvas::SetScreenSize(int width, int height)
{
    // At least one pixel each way, since the scale derived from this size is used as a divisor.
    R().screenW = std::max(1, width);
    R().screenH = std::max(1, height);
}

Vector2 Canvas::ScreenSize()
{
    return {R().screenW, R().screenH};
}

namespace {
float defaultScale()
{
    return ScreenLayout::Current().scale;
}
} // namespace

Vector2 Canvas::ScreenToCanvasPoint(Vector2 screen)
{
    return screen / defaultScale();
}
Vector2 Canvas::CanvasToScreenPoint(Vector2 canvasPoint)
{
    return canvasPoint * defaultScale();
}

std::vector<Canvas*> Canvas::ActiveCanvases()
{
    // A fresh list, so a canvas registered during a walk doesn't disturb the caller's loop; it
    // shows up at the next call.
    std::vector<Canvas*> out;
    for (Canvas* c : R().canvases)
        if (c->isActiveAndEnabled() && c->isRootCanvas())
            out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->order < b->order;
    });
    return out;
}

Canvas* Canvas::RootOf(const GameObject& object)
{
    Canvas* found = nullptr;
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>())
            found = c;
    return found;
}

float Canvas::currentPixelScale()
{
    return R().pixelScale;
}

void Canvas::UpdateLayout()
{
    auto nothing = [](Graphic&, const WalkState&, const Rect&, bool) {};
    for (Canvas* c : ActiveCanvases())
        walkCanvas(*c, nothing);
}

const UIDrawList& Canvas::BuildDrawList(int windowWidth, int windowHeight)
{
    Registry& reg = R();
    SetScreenSize(windowWidth, windowHeight);
    reg.list.Clear();
    for (Canvas* canvas : ActiveCanvases()) {
        float scale = canvas->scaleFactor();
        // Set before the walk, because graphics may ask currentPixelScale() while they fill their
        // mesh. It keeps the last canvas's value afterwards.
        reg.pixelScale = scale;
        Matrix4 toPixels = glm::scale(Matrix4(1), Vector3(scale, scale, 1));
        auto draw = [&](Graphic& graphic, const WalkState& st, const Rect& r, bool hidden) {
            // Rows scrolled out of their viewport are culled.
            if (!isDrawn(graphic, st, r, hidden))
                return;
            UIDrawCommand clip;
            if (st.clip) {
                clip.clip = true;
                // Clips are kept in canvas units, while the mesh matrix ends in pixels, so the
                // clip is scaled to match.
                clip.clipX = st.clipRect.x * scale;
                clip.clipY = st.clipRect.y * scale;
                clip.clipW = st.clipRect.width * scale;
                clip.clipH = st.clipRect.height * scale;
            }
            // Carries only the state tint and group alpha; graphic.color is not part of it.
            Color multiply = graphic.stateTint;
            multiply.a *= st.alpha;
            UIMeshBuilder builder(reg.list, toPixels * st.m, multiply, st.clip ? &clip : nullptr);
            graphic.PopulateMesh(builder);
        };
        walkCanvas(*canvas, draw);
    }
    return reg.list;
}

std::vector<DrawnGraphic> Canvas::DrawnGraphics()
{
    std::vector<DrawnGraphic> out;
    for (Canvas* canvas : ActiveCanvases()) {
        auto collect = [&](Graphic& graphic, const WalkState& st, const Rect& r, bool hidden) {
            if (!isDrawn(graphic, st, r, hidden))
                return;
            DrawnGraphic d;
            d.graphic = &graphic;
            d.canvas = canvas;
            d.rect = r;
            d.toCanvas = st.m;
            d.clipped = st.clip;
            d.clip = st.clipRect;
            d.alpha = st.alpha;
            d.scrolled = insideScrollContent(graphic.gameObject());
            out.push_back(d);
        };
        walkCanvas(*canvas, collect);
    }
    return out;
}

const UIDrawList& Canvas::LastDrawList()
{
    return R().list;
}

void Canvas::DrawOnRenderer()
{
    // The pointer handed over stays valid because the list lives in the static registry, but its
    // contents change with the next build.
    Renderer::SetUISource([](int width, int height) { return &BuildDrawList(width, height); });
}

std::vector<Graphic*> Canvas::RaycastAll(Vector2 screen)
{
    std::vector<Graphic*> hits;
    auto canvases = ActiveCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        // Converted per canvas, as each may have its own reference resolution and so its own
        // scale.
        Vector2 point = (*it)->ScreenToCanvas(screen);
        std::vector<Graphic*> inCanvas;
        // The hidden flag and alpha are ignored here, so a mask graphic that isn't shown, or a
        // fully faded one, can still take the pointer.
        auto test = [&](Graphic& graphic, const WalkState& st, const Rect& r, bool) {
            if (!graphic.raycastTarget || !st.blocks)
                return;
            if (st.clip && !st.clipRect.Contains(point))
                return;
            // The UI lives in the xy plane: invert the 2D part of the matrix only.
            float a = st.m[0][0], b = st.m[0][1], c = st.m[1][0], d = st.m[1][1];
            float det = a * d - b * c;
            if (std::abs(det) < 1e-12f)
                return; // scaled to nothing
            Vector2 p = point - Vector2(st.m[3][0], st.m[3][1]);
            // With a scale of 2 and an offset of (100, 50), point (140, 90) gives p = (40, 40),
            // det = 4 and local = (20, 20).
            Vector2 local((d * p.x - c * p.y) / det, (-b * p.x + a * p.y) / det);
            if (r.Contains(local) && graphic.HitTest(local))
                inCanvas.push_back(&graphic);
        };
        walkCanvas(**it, test);
        // Visits ran in draw order, so appending in reverse puts the topmost graphic first.
        hits.insert(hits.end(), inCanvas.rbegin(), inCanvas.rend());
    }
    return hits;
}

} // namespace platform
