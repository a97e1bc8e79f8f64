// TextBounds: the walk over the drawn texts and the geometry of the check.
#include "TextBounds.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>

namespace screens {

namespace {

using platform::Rect;
using platform::Vector2;

// A rectangle's corners, going round it.
std::array<Vector2, 4> cornersOf(const Rect& r)
{
    return {Vector2{r.x, r.y}, Vector2{r.x, r.yMax()}, Vector2{r.xMax(), r.yMax()}, Vector2{r.xMax(), r.y}};
}

// The same corners moved by `m`.
std::array<Vector2, 4> transformed(const platform::Matrix4& m, const Rect& r)
{
    std::array<Vector2, 4> out = cornersOf(r);
    for (Vector2& c : out)
        c = Vector2(m * platform::Vector4(c, 0, 1));
    return out;
}

// The upright box around a rectangle moved onto the canvas.
Rect toCanvas(const platform::Matrix4& m, const Rect& r)
{
    Vector2 lo(1e30f), hi(-1e30f);
    for (const Vector2& p : transformed(m, r)) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

std::string pathOf(const platform::GameObject& object)
{
    std::string path = object.name;
    for (const platform::Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name + "/" + path;
    return path;
}

// How far `inner` runs past `outer` on each side, as words ("12 right, 3 top"); empty when it stays
// within `tolerance`.
std::string overrun(const Rect& inner, const Rect& outer, float tolerance)
{
    std::ostringstream out;
    auto side = [&](float by, const char* name) {
        if (by > tolerance)
            out << (out.tellp() > 0 ? ", " : "") << static_cast<int>(by + 0.5f) << " " << name;
    };
    side(outer.x - inner.x, "left");
    side(inner.xMax() - outer.xMax(), "right");
    side(outer.y - inner.y, "bottom");
    side(inner.yMax() - outer.yMax(), "top");
    return out.str();
}

Rect intersection(const Rect& a, const Rect& b)
{
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The object under the canvas that holds `object`: the header, the tabs, a dialog.
const platform::GameObject* layerOf(const platform::GameObject& object)
{
    const platform::Transform* t = &object.transform();
    while (t->parent() && t->parent()->parent())
        t = t->parent();
    return &t->gameObject();
}

bool isBelow(const platform::GameObject& object, const platform::GameObject& ancestor)
{
    for (const platform::Transform* t = object.transform().parent(); t; t = t->parent())
        if (&t->gameObject() == &ancestor)
            return true;
    return false;
}

// The corners of what a drawn graphic covers, in canvas units: a text its ink, any other its
// rectangle (turned with it: a diamond is a turned square).
std::array<Vector2, 4> coverOf(const platform::DrawnGraphic& drawn)
{
    Rect r = drawn.rect;
    if (auto* text = dynamic_cast<const platform::Text*>(drawn.graphic))
        r = text->drawnInk(); // an empty text covers nothing
    return transformed(drawn.toCanvas, r);
}

// Whether an upright rectangle and a convex quad overlap (separating axes: the rectangle's two and
// the quad's edge normals).
bool overlaps(const Rect& r, const std::array<Vector2, 4>& quad)
{
    const std::array<Vector2, 4> box = cornersOf(r);
    std::vector<Vector2> axes{{1, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        const Vector2 edge = quad[(i + 1) % 4] - quad[i];
        if (glm::length(edge) > 1e-4f)
            axes.push_back({-edge.y, edge.x});
    }
    for (const Vector2& axis : axes) {
        float a0 = 1e30f, a1 = -1e30f, b0 = 1e30f, b1 = -1e30f;
        for (const Vector2& p : box) {
            a0 = std::min(a0, glm::dot(p, axis));
            a1 = std::max(a1, glm::dot(p, axis));
        }
        for (const Vector2& p : quad) {
            b0 = std::min(b0, glm::dot(p, axis));
            b1 = std::max(b1, glm::dot(p, axis));
        }
        if (a1 <= b0 || b1 <= a0)
            return false;
    }
    return true;
}

// Whether a graphic hides what lies under it: its tints and groups leave it half opaque or more, and
// an image's picture is not see-through (a cover still loading shows a clear picture).
bool opaque(const platform::DrawnGraphic& drawn)
{
    const platform::Graphic& g = *drawn.graphic;
    if (g.color.a * g.stateTint.a * drawn.alpha < 0.5f)
        return false;
    if (auto* image = dynamic_cast<const platform::Image*>(&g);
        image && image->sprite && image->sprite->texture) {
        const platform::Texture2D& t = *image->sprite->texture;
        for (size_t i = 3; i < t.rgba.size(); i += 4)
            if (t.rgba[i] >= 128)
                return true;
        return false;
    }
    return true;
}

// The row of a scroll view an object belongs to: the child of the view's content above it.
const platform::GameObject* rowOf(const platform::GameObject& object)
{
    for (const platform::Transform* t = &object.transform(); t->parent(); t = t->parent()) {
        const platform::GameObject& parent = t->parent()->gameObject();
        for (const platform::Transform* u = t->parent(); u; u = u->parent())
            if (auto* scroll = u->gameObject().GetComponent<platform::ScrollRect>();
                scroll && scroll->content && &scroll->content->gameObject() == &parent)
                return &t->gameObject();
    }
    return nullptr;
}

bool inside(const Rect& inner, const Rect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.xMax() <= outer.xMax() &&
           inner.yMax() <= outer.yMax();
}

} // namespace

std::vector<Breach> FindBreaches(int windowWidth, int windowHeight, int& checked, float toleranceUnits)
{
    checked = 0;
    // Building the frame's draw list lays the texts out and renders them as the frame would.
    platform::Canvas::BuildDrawList(windowWidth, windowHeight);
    std::vector<Breach> breaches;
    const std::vector<platform::DrawnGraphic> all = platform::Canvas::DrawnGraphics();
    for (size_t i = 0; i < all.size(); ++i) {
        const platform::DrawnGraphic& drawn = all[i];
        auto* text = dynamic_cast<platform::Text*>(drawn.graphic);
        if (!text)
            continue;
        const Rect inkLocal = text->drawnInk();
        if (inkLocal.width <= 0)
            continue;
        ++checked;
        const Rect ink = toCanvas(drawn.toCanvas, inkLocal);
        const Rect box = toCanvas(drawn.toCanvas, drawn.rect);
        const Vector2 screenSize = drawn.canvas->size();
        const Rect screen{0, 0, screenSize.x, screenSize.y};
        auto add = [&](const std::string& what) {
            breaches.push_back({pathOf(text->gameObject()), text->layout().params.text, what});
        };
        // A row partly scrolled out of its viewport is cut by the viewport as it should be; what
        // must hold then is that the viewport itself lies on the screen.
        if (drawn.scrolled && drawn.clipped && !inside(box, drawn.clip)) {
            if (std::string by = overrun(drawn.clip, screen, 0.5f); !by.empty())
                add("in a list whose viewport runs off the screen by " + by);
            continue;
        }
        // An outline is drawn around the glyphs, outside a box fitted to the letters.
        const float tolerance = toleranceUnits + (text->outlineColor.a > 0 ? text->outlineWidth : 0);
        if (std::string by = overrun(ink, box, tolerance); !by.empty())
            add("past its box by " + by);
        if (std::string by = overrun(ink, screen, 0.5f); !by.empty())
            add("off the screen by " + by);
        if (drawn.clipped)
            if (std::string by = overrun(ink, drawn.clip, 0.5f); !by.empty())
                add("cut by a mask by " + by);
        // A graphic of the same layer drawn later over the letters hides them (a badge over a name);
        // dialogs and the dimming under them are layers of their own.
        const platform::GameObject* layer = layerOf(text->gameObject());
        Rect letters = ink;
        letters.x += tolerance;
        letters.y += tolerance;
        letters.width -= 2 * tolerance;
        letters.height -= 2 * tolerance;
        for (size_t j = i + 1; j < all.size() && letters.width > 0 && letters.height > 0; ++j) {
            const platform::DrawnGraphic& over = all[j];
            const platform::GameObject& overObject = over.graphic->gameObject();
            if (over.canvas != drawn.canvas || layerOf(overObject) != layer ||
                isBelow(overObject, text->gameObject()) || !opaque(over))
                continue;
            // A list's rows pass under the bars around it as they scroll; only their own row's
            // graphics may not lie over them.
            if (drawn.scrolled && rowOf(overObject) != rowOf(text->gameObject()))
                continue;
            if (auto* overText = dynamic_cast<const platform::Text*>(over.graphic);
                overText && overText->drawnInk().width <= 0)
                continue;
            const Rect reach = over.clipped ? intersection(letters, over.clip) : letters;
            if (reach.width > 0 && reach.height > 0 && overlaps(reach, coverOf(over)))
                add("under " + pathOf(overObject));
        }
    }
    return breaches;
}

std::string Describe(const std::vector<Breach>& breaches)
{
    std::ostringstream out;
    for (const Breach& b : breaches)
        out << "  " << b.path << " \"" << b.text << "\": " << b.what << "\n";
    return out.str();
}

std::string ScreenshotFolder()
{
    const char* folder = std::getenv("TAMBREL_SCREENS_DIR");
    return folder ? folder : "";
}

} // namespace screens
