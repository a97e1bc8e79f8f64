// Bounds: an axis-aligned box in world units, shared by meshes (culling) and colliders (overlaps).
#pragma once

#include "platform/core/Math.h"

namespace platform {

struct Bounds {
    Vector3 min { 0, 0, 0 };
    Vector3 max { 0, 0, 0 };

    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
    Vector3 extents() const { return (max - min) * 0.5f; }
    // Touching faces count: a piece resting exactly on a tile's top is on it.
    bool Intersects(const Bounds& other) const;
    bool Contains(const Vector3& point) const; // boundary included
    Vector3 ClosestPoint(const Vector3& point) const;
};

} // namespace platform
