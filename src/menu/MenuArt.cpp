// MenuArt: each picture is a test of whether a point lies inside its shapes, sampled 4×4 times a
// pixel so the edges come out smooth; the textures are made on first use and kept.
#include "menu/MenuArt.h"

#include "menu/MenuWidgets.h"

#include "platform/core/Math.h"
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace platform;

namespace {

// The colour of a point in the picture's unit square (y grows downwards); alpha 0 outside.
using Paint = std::function<Color(float x, float y)>;

// Calls paint 16 times for each pixel, so a 96×96 icon costs 147,456 calls. That is why the
// functions below keep their sprites instead of drawing them again.
std::shared_ptr<Sprite> raster(int width, int height, const Paint& paint, const char* name)
{
    constexpr int kSamples = 4;
    auto texture = std::make_shared<Texture2D>();
    texture->width = width;
    texture->height = height;
    // Widening the first factor makes the whole product a size_t, so it cannot overflow int.
    texture->rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            // The colour sums are weighted by alpha, so clear samples add nothing to the colour
            // and an edge pixel does not darken towards their black or white.
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at the middle of their sub-cells: 0.125, 0.375, 0.625 and 0.875
                    // of the pixel, none of them on its border.
                    const float x = (px + (sx + 0.5f) / kSamples) / width;
                    const float y = (py + (sy + 0.5f) / kSamples) / height;
                    const Color c = paint(x, y);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            uint8_t* out = &texture->rgba[(static_cast<size_t>(py) * width + px) * 4];
            // Adding 0.5 rounds to the nearest step, where the cast alone would cut down: 0.45
            // gives 114.75 and is stored as 115.
            const auto byte = [](float v) {
                return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
            };
            // Straight alpha: the colour is the average of the covered samples only.
            out[0] = byte(a > 0 ? r / a : 1);
            out[1] = byte(a > 0 ? g / a : 1);
            out[2] = byte(a > 0 ? b / a : 1);
            // Alpha is averaged over all 16 samples, covered or not: 8 opaque samples out of 16
            // give 0.5, stored as 128, while the colour keeps its full strength.
            out[3] = byte(a / (kSamples * kSamples));
        }
    return Sprite::FromTexture(texture, name);
}

// A white shape: the image's colour gives it its tint.
Paint white(std::function<bool(float, float)> inside)
{
    // The shape test is captured by value because the returned Paint outlives this call.
    return [inside](float x, float y) { return inside(x, y) ? Color(1, 1, 1, 1) : Color(1, 1, 1, 0); };
}

bool disc(float x, float y, float cx, float cy, float r)
{
    // Comparing squares avoids a square root; points exactly on the rim count as inside.
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool box(float x, float y, float x0, float y0, float x1, float y1)
{
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

bool roundedBox(float x, float y, float x0, float y0, float x1, float y1, float r)
{
    // Finds the nearest point of the inner rectangle, shrunk by r on each side, and asks whether
    // it is within r. With r = 0.375 the corner (0, 0) maps to (0.375, 0.375), about 0.53 away,
    // and is left out. r must not exceed half of either side, or the clamp's limits cross.
    const float cx = std::clamp(x, x0 + r, x1 - r);
    const float cy = std::clamp(y, y0 + r, y1 - r);
    return box(x, y, x0, y0, x1, y1) && disc(x, y, cx, cy, r);
}

// Even-odd rule over the polygon's corners.
bool polygon(float x, float y, const std::vector<Vector2>& corners)
{
    bool in = false;
    // j starts at the last corner so the closing edge is tested too. A horizontal edge fails the
    // first condition, which keeps the division from ever meeting b.y == a.y.
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const Vector2 a = corners[i], b = corners[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

std::vector<Vector2> starCorners(float cx, float cy, float outer, float inner)
{
    std::vector<Vector2> corners;
    for (int k = 0; k < 10; ++k) {
        // Corners are 36 degrees apart, starting at -90, which points up because y grows
        // downwards. Even ones lie on the outer radius, odd ones on the inner.
        const float angle = static_cast<float>(M_PI) * (k / 5.0f) - static_cast<float>(M_PI) / 2;
        const float r = k % 2 == 0 ? outer : inner;
        corners.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
    }
    return corners;
}

bool note(float x, float y)
{
    const std::vector<Vector2> beam{{0.38f, 0.20f}, {0.86f, 0.10f}, {0.86f, 0.25f}, {0.38f, 0.35f}};
    // Each stem's right edge meets its head's right edge: 0.28 + 0.135 = 0.415 and 0.76 + 0.135 =
    // 0.895. Move a head and its stem must follow.
    return disc(x, y, 0.28f, 0.76f, 0.135f) || disc(x, y, 0.76f, 0.66f, 0.135f) ||
           box(x, y, 0.355f, 0.22f, 0.415f, 0.76f) || box(x, y, 0.835f, 0.12f, 0.895f, 0.66f) ||
           polygon(x, y, beam);
}

bool pin(float x, float y)
{
    const std::vector<Vector2> tip{{0.235f, 0.48f}, {0.765f, 0.48f}, {0.5f, 0.95f}};
    // The triangle's upper corners lie about 0.287 from the disc's centre, just inside its radius
    // of 0.29, so the two shapes join without a notch. The hole is taken out last, from both.
    const bool body = disc(x, y, 0.5f, 0.37f, 0.29f) || polygon(x, y, tip);
    return body && !disc(x, y, 0.5f, 0.37f, 0.115f);
}

bool podium(float x, float y)
{
    // The steps stand on a common base at 0.92, the middle one highest. The star's lowest points
    // reach about 0.33, clear of that step's top at 0.40.
    return box(x, y, 0.06f, 0.56f, 0.34f, 0.92f) || box(x, y, 0.37f, 0.40f, 0.63f, 0.92f) ||
           box(x, y, 0.66f, 0.66f, 0.94f, 0.92f) || polygon(x, y, starCorners(0.5f, 0.2f, 0.16f, 0.07f));
}

bool gear(float x, float y)
{
    const float dx = x - 0.5f, dy = y - 0.5f;
    const float radius = std::sqrt(dx * dx + dy * dy);
    if (radius < 0.15f)
        return false;
    if (radius <= 0.33f)
        return true;
    // Eight teeth: a point belongs to one when it is near a tooth's centre line.
    const float step = static_cast<float>(M_PI) / 4;
    const float angle = std::atan2(dy, dx);
    // The angle to the nearest tooth's centre line: at 50 degrees the nearest multiple of 45 is
    // 45, leaving 5. Its sine times the radius is the distance from that line, so the teeth keep
    // one width of 0.15 instead of widening outwards.
    const float offset = angle - step * std::round(angle / step);
    return radius <= 0.47f && std::abs(std::sin(offset) * radius) <= 0.075f;
}

} // namespace

namespace MenuArt {

std::shared_ptr<Sprite> GuestAvatar()
{
    // The static keeps one sprite for the life of the program; every caller shares it, so a change
    // to it would show everywhere.
    static auto sprite = raster(
        128, 128,
        [](float x, float y) {
            const Color back = Color::FromHex(0x5B6394);
            const Color figure = Color::FromHex(0xD9DDF7);
            if (!disc(x, y, 0.5f, 0.5f, 0.5f))
                return Color(0, 0, 0, 0);
            // The shoulders are a larger disc cut off by the round edge of the picture.
            if (disc(x, y, 0.5f, 0.38f, 0.19f) || disc(x, y, 0.5f, 1.0f, 0.36f))
                return figure;
            return back;
        },
        "GuestAvatar");
    return sprite;
}

std::shared_ptr<Sprite> AvatarFrame()
{
    static auto sprite = raster(
        136, 136,
        [](float x, float y) {
            // Measured in pixels of the 136-pixel picture, the hole has a radius of 46 and the
            // ring ends at 52. The rest is opaque kBar and blends in only on a background of that
            // colour.
            constexpr float kHole = kAvatarHole / 2, kRing = kHole + 6.0f / 136.0f;
            if (disc(x, y, 0.5f, 0.5f, kHole))
                return Color(0, 0, 0, 0);
            return disc(x, y, 0.5f, 0.5f, kRing) ? MenuWidgets::kStarColor : MenuWidgets::kBar;
        },
        "AvatarFrame");
    return sprite;
}

std::shared_ptr<Sprite> Star()
{
    // The centre is set at 0.54 because a star reaches less far down than up: the tip is at 0.04
    // and the lower points at about 0.94, which leaves nearly equal margins.
    static auto sprite = raster(
        96, 96, white([](float x, float y) { return polygon(x, y, starCorners(0.5f, 0.54f, 0.5f, 0.21f)); }),
        "Star");
    return sprite;
}

std::shared_ptr<Sprite> TabPlate()
{
    static auto sprite = [] {
        constexpr float kSize = 64, kRadius = 24;
        auto s = raster(
            64, 64,
            [](float x, float y) {
                return roundedBox(x, y, 0, 0, 1, 1, kRadius / kSize) ? Color(1, 1, 1, 0.45f)
                                                                     : Color(1, 1, 1, 0);
            },
            "TabPlate");
        // The borders equal the corner radius in pixels, so slicing stretches only the 16-pixel
        // middle and the corners stay round at any size.
        s->borderLeft = s->borderBottom = s->borderRight = s->borderTop = kRadius;
        return s;
    }();
    return sprite;
}

std::shared_ptr<Sprite> TabIcon(int index)
{
    // The first call draws all four icons, whichever is asked for. Their order must match the
    // tabs' order.
    static const std::vector<std::shared_ptr<Sprite>> icons{
        raster(96, 96, white(note), "TabSongs"),
        raster(96, 96, white(pin), "TabAdventure"),
        raster(96, 96, white(podium), "TabLeaderboard"),
        raster(96, 96, white(gear), "TabSettings"),
    };
    // An index out of range gets the nearest icon: -1 gives the note, 7 the gear.
    return icons[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(icons.size()) - 1))];
}

} // namespace MenuArt
