// UIDrawList: what the UI pass hands the renderer each frame: triangles in window pixels (origin
// bottom left, y up), each run of indices drawn with one texture and an optional clip rectangle.
#pragma once

#include "platform/render/Texture2D.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

struct UIVertex {
    float x, y;       // window pixels
    float u, v;       // texture coordinates, v = 0 at the top row of the texture
    float r, g, b, a; // straight alpha, multiplied by the texture
};

struct UIDrawCommand {
    std::shared_ptr<Texture2D> texture; // null: plain colour
    uint32_t indexOffset = 0;
    uint32_t indexCount = 0;
    bool clip = false;
    float clipX = 0, clipY = 0, clipW = 0, clipH = 0; // window pixels, origin bottom left
};

struct UIDrawList {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UIDrawCommand> commands;
    void Clear()
    {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

} // namespace platform
