// Image: a coloured rectangle, optionally showing a sprite: stretched (simple), nine-sliced, or
// filled by amount horizontally, vertically or radially (a countdown ring, a progress bar).
#pragma once

#include "platform/render/Texture2D.h"
#include "platform/ui/Graphic.h"

#include <memory>

namespace platform {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // fillOrigin values: horizontal Left/Right, vertical Bottom/Top, radial Bottom/Right/Top/Left.
    enum OriginHorizontal { Left = 0, Right = 1 };
    enum OriginVertical { Bottom = 0, Top = 1 };
    enum Origin360 { Origin360Bottom = 0, Origin360Right = 1, Origin360Top = 2, Origin360Left = 3 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;
    bool fillCenter = true; // sliced: draw the middle cell

    // Sets sizeDelta to the sprite's size in canvas units (one texture pixel a unit).
    void SetNativeSize();

    void PopulateMesh(UIMeshBuilder& builder) override;

private:
    Rect drawRect() const;
};

} // namespace platform
