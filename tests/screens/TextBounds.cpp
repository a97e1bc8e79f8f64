// TextBounds: the walk over the drawn texts and the geometry of the check.
#include "TextBounds.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace screens {

namespace {

using platform::Rect;
using platform::Vector2;

Rect toCanvas(const platform::Matrix4& m, const Rect& r)
{
    const Vector2 corners[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
    Vector2 lo(1e30f), hi(-1e30f);
    for (Vector2 c : corners) {
        const Vector2 p(m * platform::Vector4(c, 0, 1));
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
    for (const platform::DrawnGraphic& drawn : platform::Canvas::DrawnGraphics()) {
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
        // An outline is drawn around the glyphs, outside a box fitted to the letters.
        const float tolerance = toleranceUnits + (text->outlineColor.a > 0 ? text->outlineWidth : 0);
        if (std::string by = overrun(ink, box, tolerance); !by.empty())
            add("past its box by " + by);
        if (std::string by = overrun(ink, screen, 0.5f); !by.empty())
            add("off the screen by " + by);
        if (drawn.clipped && !(drawn.scrolled && !inside(box, drawn.clip)))
            if (std::string by = overrun(ink, drawn.clip, 0.5f); !by.empty())
                add("cut by a mask by " + by);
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
