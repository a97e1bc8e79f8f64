// ShapeSprites: coverage-antialiased shapes drawn into small RGBA textures on first use.
#include "platform/render/ShapeSprites.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace platform {

namespace {

// Straight-alpha white with the given coverage.
void put(Texture2D& t, int x, int y, float coverage)
{
    // Four bytes per pixel, row by row. There is no bounds check, so x and y must lie inside the
    // texture.
    uint8_t* p = &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4];
    p[0] = p[1] = p[2] = 255;
    // Callers pass raw coverage that may fall outside 0 to 1. Adding 0.5 rounds to the nearest
    // byte, so 0.5 becomes 128.
    p[3] = static_cast<uint8_t>(std::clamp(coverage, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// All bytes start at zero, which is fully transparent.
std::shared_ptr<Texture2D> blank(int size)
{
    auto t = std::make_shared<Texture2D>();
    t->width = t->height = size;
    t->rgba.assign(static_cast<size_t>(size) * size * 4, 0);
    return t;
}

// Coverage of a pixel by a disc of radius r around c: one pixel of soft edge.
float discCoverage(float dx, float dy, float r)
{
    // Gives 1 at distance r - 0.5, 0.5 on the edge and 0 at r + 0.5; values beyond that are left
    // for put() to clamp.
    return r + 0.5f - std::sqrt(dx * dx + dy * dy);
}

} // namespace

std::shared_ptr<Sprite> ShapeSprites::RoundedRect(int radius)
{
    static std::map<int, std::shared_ptr<Sprite>> made;
    // Clamped before the lookup, so 0 and 1 share one sprite, as do 128 and anything larger.
    radius = std::clamp(radius, 1, 128);
    // The lookup inserts a null entry on first use, and the reference lets the assignment below
    // store the sprite in the map.
    auto& sprite = made[radius];
    if (sprite)
        return sprite;
    // Two corners and two middle pixels: radius 8 gives a texture 18 wide.
    const int size = radius * 2 + 2;
    auto t = blank(size);
    const float c = static_cast<float>(size) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance to the inner rectangle (the middle two pixels) decides the corner coverage.
            const float px = x + 0.5f, py = y + 0.5f;
            // Zero across the middle pixels, so straight edges stay opaque. For radius 8, the
            // outermost pixel of a middle row is 7.5 away and has coverage 1, while the corner
            // pixel is about 10.6 away and has 0.
            const float dx = std::max(std::abs(px - c) - 1.0f, 0.0f);
            const float dy = std::max(std::abs(py - c) - 1.0f, 0.0f);
            put(*t, x, y, discCoverage(dx, dy, static_cast<float>(radius)));
        }
    sprite = Sprite::FromTexture(t, "rounded" + std::to_string(radius));
    // Borders as wide as the radius keep the corners unstretched and leave the two middle pixels
    // to fill the rest.
    sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom =
        static_cast<float>(radius);
    return sprite;
}

std::shared_ptr<Sprite> ShapeSprites::Disc()
{
    static std::shared_ptr<Sprite> sprite;
    if (sprite)
        return sprite;
    const int size = 128;
    auto t = blank(size);
    // The disc's radius is c - 1 = 63, one less than half the texture, so the soft edge fits
    // inside it.
    const float c = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            put(*t, x, y, discCoverage(x + 0.5f - c, y + 0.5f - c, c - 1));
    sprite = Sprite::FromTexture(t, "disc");
    return sprite;
}

std::shared_ptr<Sprite> ShapeSprites::Ring(float thickness)
{
    static std::map<int, std::shared_ptr<Sprite>> made;
    // Thickness in thousandths, so nearly equal floats share a sprite; 0.25 gives 250.
    const int key = static_cast<int>(std::clamp(thickness, 0.01f, 0.5f) * 1000);
    auto& sprite = made[key];
    if (sprite)
        return sprite;
    const int size = 256;
    auto t = blank(size);
    const float c = size / 2.0f;
    // The line is a share of the full width: key 250 gives an outer radius of 127 and an inner one
    // of 127 - 64 = 63. At key 500 the inner radius is -1, so no hole is left and the ring is a
    // full disc.
    const float outer = c - 1, inner = outer - (key / 1000.0f) * size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            const float out = discCoverage(dx, dy, outer);
            // Coverage outside the inner disc; the smaller of the two values softens both edges of
            // the line.
            const float in = 1.0f - discCoverage(dx, dy, inner);
            put(*t, x, y, std::min(out, in));
        }
    sprite = Sprite::FromTexture(t, "ring" + std::to_string(key));
    return sprite;
}

std::shared_ptr<Sprite> ShapeSprites::CornerGradient(uint32_t corner, uint32_t rest)
{
    static std::map<std::pair<uint32_t, uint32_t>, std::shared_ptr<Sprite>> made;
    // Keyed by both colours in order, so swapping them makes a different sprite.
    auto& sprite = made[{corner, rest}];
    if (sprite)
        return sprite;
    auto texture = Texture2D::Solid(2, 2, rest);
    // Overwrites only the first pixel, highest byte first: 0x11223344 is stored as 11, 22, 33, 44.
    // The other three pixels keep rest.
    for (int k = 0; k < 4; ++k)
        texture->rgba[k] = static_cast<uint8_t>(corner >> (24 - 8 * k));
    sprite = Sprite::FromTexture(texture, "CornerGradient");
    return sprite;
}

} // namespace platform
