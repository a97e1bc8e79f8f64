// CanvasBox: the box a UI object covers on its canvas, for the layout tests' inside and apart checks,
// and a window shape with its name.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <ostream>
#include <string>

namespace testing_support {

struct CanvasBox {
    float x0, y0, x1, y1; // canvas units
    // Half a unit of give either way: a layout's sums round.
    bool overlaps(const CanvasBox& o) const
    {
        return x0 < o.x1 - 0.5f && o.x0 < x1 - 0.5f && y0 < o.y1 - 0.5f && o.y0 < y1 - 0.5f;
    }
    bool inside(const CanvasBox& o) const
    {
        return x0 >= o.x0 - 0.5f && y0 >= o.y0 - 0.5f && x1 <= o.x1 + 0.5f && y1 <= o.y1 + 0.5f;
    }
    bool operator==(const CanvasBox&) const = default;

    // What an object covers, with every scale above it.
    static CanvasBox Of(platform::GameObject& object)
    {
        const auto c = platform::RectTransform::Of(object)->GetWorldCorners();
        return {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
                std::max(c[0].y, c[2].y)};
    }
};

inline std::ostream& operator<<(std::ostream& out, const CanvasBox& b)
{
    return out << "[" << b.x0 << "," << b.y0 << " .. " << b.x1 << "," << b.y1 << "]";
}

struct WindowShape {
    int w, h;
    std::string name() const { return std::to_string(w) + "x" + std::to_string(h); }
};

} // namespace testing_support
