// Graphic: the mesh builder that carries a graphic's triangles into the frame's draw list.
#include "platform/ui/Graphic.h"

#include <cmath>

namespace platform {

// Appends one graphic's geometry to a draw list that other graphics also write to. Vertices are
// moved to pixels and tinted as they are added, and triangles refer to them by their index in the
// shared vertex array. Each triangle joins the newest draw command or opens another. The texture
// is read when a triangle is added, so SetTexture has to come before the triangles that use it.
UIMeshBuilder::UIMeshBuilder(UIDrawList& target, const Matrix4& matrix, Color tint,
                             const UIDrawCommand* clipCommand)
    : list(target), toPixels(matrix), multiply(tint),
      firstVertex(static_cast<uint32_t>(target.vertices.size()))
{
    if (clipCommand && clipCommand->clip) {
        clip = true;
        clipX = clipCommand->clipX;
        clipY = clipCommand->clipY;
        clipW = clipCommand->clipW;
        clipH = clipCommand->clipH;
    }
    // Length of the mapped x axis, so rotation does not change it: an axis mapped to (0, 2) gives
    // 2, just as (2, 0) does.
    scale = std::sqrt(matrix[0][0] * matrix[0][0] + matrix[0][1] * matrix[0][1]);
}

void UIMeshBuilder::SetTexture(std::shared_ptr<Texture2D> tex)
{
    texture = std::move(tex);
}

uint32_t UIMeshBuilder::AddVertex(Vector2 local, Vector2 uv, Color c)
{
    Vector4 p = toPixels * Vector4(local, 0, 1);
    list.vertices.push_back(
        {p.x, p.y, uv.x, uv.y, c.r * multiply.r, c.g * multiply.g, c.b * multiply.b, c.a * multiply.a});
    return static_cast<uint32_t>(list.vertices.size() - 1);
}

void UIMeshBuilder::ensureCommand()
{
    // Consecutive triangles with the same texture and clip share one command.
    if (!list.commands.empty()) {
        UIDrawCommand& last = list.commands.back();
        bool sameClip = last.clip == clip && (!clip || (last.clipX == clipX && last.clipY == clipY &&
                                                        last.clipW == clipW && last.clipH == clipH));
        // A command covers one unbroken index range, so it can grow only while it ends where the
        // list ends: offset 6 and count 6 need exactly 12 indices.
        if (last.texture == texture && sameClip && last.indexOffset + last.indexCount == list.indices.size())
            return;
    }
    UIDrawCommand cmd;
    cmd.texture = texture;
    cmd.indexOffset = static_cast<uint32_t>(list.indices.size());
    cmd.clip = clip;
    cmd.clipX = clipX;
    cmd.clipY = clipY;
    cmd.clipW = clipW;
    cmd.clipH = clipH;
    list.commands.push_back(cmd);
}

void UIMeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    // Runs before the indices are pushed, because a new command takes the current index count as
    // its offset.
    ensureCommand();
    list.indices.push_back(a);
    list.indices.push_back(b);
    list.indices.push_back(c);
    list.commands.back().indexCount += 3;
}

void UIMeshBuilder::AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color c)
{
    uint32_t a = AddVertex(min, uvMin, c);
    uint32_t b = AddVertex({min.x, max.y}, {uvMin.x, uvMax.y}, c);
    uint32_t d = AddVertex(max, uvMax, c);
    uint32_t e = AddVertex({max.x, min.y}, {uvMax.x, uvMin.y}, c);
    AddTriangle(a, b, d);
    AddTriangle(a, d, e);
}

uint32_t UIMeshBuilder::vertexCount() const
{
    // Subtracts the size recorded at construction, which leaves out vertices of earlier graphics.
    return static_cast<uint32_t>(list.vertices.size()) - firstVertex;
}

} // namespace platform
