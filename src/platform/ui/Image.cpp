// Image: the quads, nine-slice cells and fill shapes of a sprite inside its rectangle.
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// Turns a sprite and a rectangle into a quad, a nine-cell grid or a triangle fan. PopulateMesh
// fits the rectangle, sets the texture, finds the sprite's texture coordinates and passes them to
// one shape function. The partial shapes describe their points as fractions from 0 to 1, counted
// from the bottom-left, and use the same fractions for position and texture, so a partial fill
// crops the picture instead of squeezing it.
struct UvRect {
    Vector2 min{0, 1}; // bottom-left (v grows downwards in the texture)
    Vector2 max{1, 0}; // top-right
    Vector2 at(float fx, float fy) const
    {
        return {min.x + (max.x - min.x) * fx, min.y + (max.y - min.y) * fy};
    }
};

UvRect uvOf(const Sprite* sprite)
{
    UvRect uv;
    // Without a usable texture the full 0 to 1 range is returned, which also keeps zero out of the
    // divisions below.
    if (!sprite || !sprite->texture || sprite->texture->width <= 0 || sprite->texture->height <= 0)
        return uv;
    float tw = static_cast<float>(sprite->texture->width), th = static_cast<float>(sprite->texture->height);
    float w = sprite->width(), h = sprite->height();
    // The bottom edge has the larger v: a 32×32 sprite at (32, 0) in a 64×64 texture gives min
    // (0.5, 0.5) and max (1, 0).
    uv.min = {sprite->x / tw, (sprite->y + h) / th};
    uv.max = {(sprite->x + w) / tw, sprite->y / th};
    return uv;
}

// A point on the square [-1, 1]² boundary in direction `degrees`.
Vector2 onSquare(double degrees)
{
    double a = degrees * 3.14159265358979323846 / 180.0;
    double c = std::cos(a), s = std::sin(a);
    // Dividing by the larger component pushes the circle point out to the square: at 45 degrees
    // both are about 0.707, which gives (1, 1). The larger one is never near zero.
    double m = std::max(std::abs(c), std::abs(s));
    return {static_cast<float>(c / m), static_cast<float>(s / m)};
}

// Draws a fan around the rectangle's centre. The corners have to be rim points, or the fan would
// cut straight across them.
void radialFill(UIMeshBuilder& b, const Rect& r, const UvRect& uv, Color color, float amount, int origin,
                bool clockwise)
{
    if (amount <= 0)
        return;
    amount = std::min(amount, 1.0f);
    static const double startAngles[4] = {-90, 0, 90, 180}; // bottom, right, top, left
    double a0 = startAngles[std::clamp(origin, 0, 3)];
    double dir = clockwise ? -1 : 1;
    double sweep = amount * 360.0;

    // The fan's rim: the start point, the square's corners passed on the way, the end point.
    std::vector<std::pair<double, Vector2>> rim;
    rim.push_back({0.0, onSquare(a0)});
    for (double corner : {45.0, 135.0, 225.0, 315.0}) {
        // Degrees travelled from the start to this corner, brought into 0 to 360 because fmod
        // keeps the sign. From the bottom (-90) clockwise, corner 225 gives -315, then 45, so it
        // is the first one passed.
        double offset = std::fmod(dir > 0 ? corner - a0 : a0 - corner, 360.0);
        if (offset < 0)
            offset += 360;
        // Skips a corner that coincides with an end of the sweep: an amount of 0.125 sweeps 45
        // degrees, exactly to a corner that the end point already supplies.
        if (offset > 1e-9 && offset < sweep - 1e-9)
            rim.push_back({offset, onSquare(corner)});
    }
    // The corners were visited in a fixed order, not in order of travel. The start point stays
    // first.
    std::sort(rim.begin() + 1, rim.end(), [](auto& x, auto& y) { return x.first < y.first; });
    rim.push_back({sweep, onSquare(a0 + dir * sweep)});

    auto toLocal = [&](Vector2 n) {
        return Vector2(r.x + (n.x + 1) * 0.5f * r.width, r.y + (n.y + 1) * 0.5f * r.height);
    };
    auto toUv = [&](Vector2 n) { return uv.at((n.x + 1) * 0.5f, (n.y + 1) * 0.5f); };
    uint32_t center = b.AddVertex(toLocal({0, 0}), toUv({0, 0}), color);
    uint32_t prev = b.AddVertex(toLocal(rim[0].second), toUv(rim[0].second), color);
    for (size_t i = 1; i < rim.size(); ++i) {
        uint32_t next = b.AddVertex(toLocal(rim[i].second), toUv(rim[i].second), color);
        b.AddTriangle(center, prev, next);
        prev = next;
    }
}

void linearFill(UIMeshBuilder& b, const Rect& r, const UvRect& uv, Color color, float amount, bool vertical,
                bool fromFar)
{
    if (amount <= 0)
        return;
    amount = std::min(amount, 1.0f);
    // Filling 0.25 from the far side covers 0.75 to 1.
    float f0 = fromFar ? 1 - amount : 0, f1 = fromFar ? 1 : amount;
    if (vertical)
        b.AddQuad({r.x, r.y + r.height * f0}, {r.xMax(), r.y + r.height * f1}, uv.at(0, f0), uv.at(1, f1),
                  color);
    else
        b.AddQuad({r.x + r.width * f0, r.y}, {r.x + r.width * f1, r.yMax()}, uv.at(f0, 0), uv.at(f1, 1),
                  color);
}

void sliced(UIMeshBuilder& b, const Rect& r, const Sprite& s, const UvRect& uv, Color color, bool center)
{
    float left = s.borderLeft, right = s.borderRight, bottom = s.borderBottom, top = s.borderTop;
    // Borders wider than the rectangle shrink together so the corners never overlap.
    if (left + right > r.width && left + right > 0) {
        // Borders of 30 and 10 in a width of 20 give k = 0.5, so they become 15 and 5 and keep
        // their proportion.
        float k = r.width / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0) {
        float k = r.height / (bottom + top);
        bottom *= k;
        top *= k;
    }
    float sw = std::max(1.0f, s.width()), sh = std::max(1.0f, s.height());
    float xs[4] = {r.x, r.x + left, r.xMax() - right, r.xMax()};
    float ys[4] = {r.y, r.y + bottom, r.yMax() - top, r.yMax()};
    // The texture cuts use the unshrunk borders, so a squeezed corner still shows its whole border
    // art.
    float us[4] = {0, s.borderLeft / sw, 1 - s.borderRight / sw, 1};
    float vs[4] = {0, s.borderBottom / sh, 1 - s.borderTop / sh, 1};
    for (int yi = 0; yi < 3; ++yi)
        for (int xi = 0; xi < 3; ++xi) {
            if (xi == 1 && yi == 1 && !center)
                continue;
            // A zero border, or shrunk borders that leave no middle, make empty cells.
            if (xs[xi + 1] <= xs[xi] || ys[yi + 1] <= ys[yi])
                continue;
            b.AddQuad({xs[xi], ys[yi]}, {xs[xi + 1], ys[yi + 1]}, uv.at(us[xi], vs[yi]),
                      uv.at(us[xi + 1], vs[yi + 1]), color);
        }
}

} // namespace

void Image::SetNativeSize()
{
    // This is the final size only when the anchors coincide; stretched anchors add their share of
    // the parent.
    if (sprite)
        rectTransform().SetSizeDelta({sprite->width(), sprite->height()});
}

Rect Image::drawRect() const
{
    Rect r = rectTransform().rect();
    if (!preserveAspect || !sprite || sprite->width() <= 0 || sprite->height() <= 0 || r.width <= 0 ||
        r.height <= 0)
        return r;
    float spriteRatio = sprite->width() / sprite->height();
    float rectRatio = r.width / r.height;
    Vector2 pivot = rectTransform().pivot();
    // A 200×100 sprite in a 100×100 rectangle becomes 50 high, and the pivot shares out the spare
    // 50: at 0.5 the bottom edge rises by 25.
    if (spriteRatio > rectRatio) {
        float h = r.width / spriteRatio;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        float w = r.height * spriteRatio;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

void Image::PopulateMesh(UIMeshBuilder& b)
{
    Rect r = drawRect();
    if (r.width <= 0 || r.height <= 0)
        return;
    b.SetTexture(sprite ? sprite->texture : nullptr);
    UvRect uv = uvOf(sprite.get());
    switch (type) {
    case Type::Simple:
        b.AddQuad(r.min(), r.max(), uv.min, uv.max, color);
        break;
    case Type::Sliced:
        if (sprite && sprite->hasBorder())
            sliced(b, r, *sprite, uv, color, fillCenter);
        else
            b.AddQuad(r.min(), r.max(), uv.min, uv.max, color);
        break;
    case Type::Filled:
        // Origin 1 means Right for a horizontal fill and Top for a vertical one, so one test
        // serves both; a radial fill uses the origin to pick its start angle.
        if (fillMethod == FillMethod::Radial360)
            radialFill(b, r, uv, color, fillAmount, fillOrigin, fillClockwise);
        else
            linearFill(b, r, uv, color, fillAmount, fillMethod == FillMethod::Vertical, fillOrigin == 1);
        break;
    }
}

} // namespace platform
