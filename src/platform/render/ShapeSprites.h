// ShapeSprites: white procedural sprites for the interface — a nine-sliced rounded rectangle, a disc
// and a ring — so panels and buttons get soft corners without image files; tint them with the
// Image colour. Each shape is made once per size and shared.
#pragma once

#include "platform/render/Texture2D.h"

#include <memory>

namespace platform {

class ShapeSprites {
public:
    // Corner radius in canvas units; use with Image::Type::Sliced.
    static std::shared_ptr<Sprite> RoundedRect(int radius);
    // A filled circle; stretch it to any square size.
    static std::shared_ptr<Sprite> Disc();
    // A circle outline whose line is `thickness` of the diameter (0..0.5).
    static std::shared_ptr<Sprite> Ring(float thickness);
    // A soft two-tone square (0xRRGGBBAA: the top-left corner, the rest) that smooth filtering blends:
    // the placeholder a cover shows until its picture arrives.
    static std::shared_ptr<Sprite> CornerGradient(uint32_t corner, uint32_t rest);
};

} // namespace platform
