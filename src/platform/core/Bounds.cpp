// Bounds: overlap and containment tests of axis-aligned boxes.
#include "platform/core/Bounds.h"

namespace platform {

bool Bounds::Intersects(const Bounds& o) const
{
    // A gap on any one axis separates the boxes: x ranges 0..1 and 2..3 fail whatever y and z
    // hold.
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z
        && max.z >= o.min.z;
}

bool Bounds::Contains(const Vector3& p) const
{
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

// Clamps each axis on its own; a point inside comes back unchanged.
Vector3 Bounds::ClosestPoint(const Vector3& p) const { return glm::clamp(p, min, max); }

} // namespace platform
