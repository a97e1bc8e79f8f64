// Graphic: a UI component that draws (Image, Text). It writes its triangles in its own
// rectangle's space into a UIMeshBuilder, which carries them into the frame's draw list in window
// pixels with the group alpha and the current clip applied.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/UIDrawList.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIBehaviour.h"

#include <memory>

namespace platform {

class UIMeshBuilder {
public:
    // `toPixels` maps the graphic's local space to window pixels; `multiply` tints every vertex.
    UIMeshBuilder(UIDrawList& list, const Matrix4& toPixels, Color multiply, const UIDrawCommand* clip);

    void SetTexture(std::shared_ptr<Texture2D> texture);
    uint32_t AddVertex(Vector2 local, Vector2 uv, Color color);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    // An axis-aligned quad; uvMin is the bottom-left corner's texture coordinate.
    void AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color);
    // Window pixels per local unit along x (for rasterising text at screen resolution).
    float pixelScale() const { return scale; }
    uint32_t vertexCount() const;

private:
    void ensureCommand();
    UIDrawList& list;
    Matrix4 toPixels;
    Color multiply;
    std::shared_ptr<Texture2D> texture;
    bool clip = false;
    float clipX = 0, clipY = 0, clipW = 0, clipH = 0;
    uint32_t firstVertex;
    float scale = 1;
};

class Graphic : public UIBehaviour {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    // The colour a control's state adds on top of `color` (a pressed button's darker tint).
    Color stateTint{1, 1, 1, 1};

    virtual void PopulateMesh(UIMeshBuilder& builder) = 0;
    // Whether a point inside the rectangle (local units) counts as a hit.
    virtual bool HitTest(Vector2 local) const { return true; }
};

} // namespace platform
