// Collider: world bounds, overlap and ray tests of boxes and spheres.
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Places each shape in world space and works out whether two shapes overlap and where a ray first
// enters one. Every answer is computed from the transform as it stands, so a moved object needs no
// update call. Overlaps asks both sides for a world sphere to pick its test, and falls back to the
// bounds for a box. Constructors and destructors keep the raw pointers in the Physics registry in
// step with the lives of colliders and bodies.
Collider::Collider()
{
    Physics::added(this);
}

Collider::~Collider()
{
    Physics::removed(this);
}

void Collider::OnDisable()
{
    Physics::endContacts(this);
}

bool Collider::Overlaps(const Collider& other) const
{
    Vector3 ca, cb;
    float ra = 0, rb = 0;
    const bool sa = worldSphere(ca, ra);
    const bool sb = other.worldSphere(cb, rb);
    // Squared lengths spare a square root, and touching counts: radii of 0.5 with centres 1 apart
    // give 1 <= 1.
    if (sa && sb) {
        const Vector3 d = ca - cb;
        return glm::dot(d, d) <= (ra + rb) * (ra + rb);
    }
    if (sa || sb) {
        const Vector3 c = sa ? ca : cb;
        const float r = sa ? ra : rb;
        const Vector3 d = (sa ? other.bounds() : bounds()).ClosestPoint(c) - c;
        return glm::dot(d, d) <= r * r;
    }
    return bounds().Intersects(other.bounds());
}

Bounds BoxCollider::bounds() const
{
    // The world box around the transformed box: centre through the matrix, half extents through the
    // absolute values of its rotation-and-scale part.
    const Matrix4 m = transform().localToWorldMatrix();
    const Vector3 c = Vector3(m * Vector4(center, 1));
    const Vector3 half = size * 0.5f;
    Vector3 e(0);
    // A unit box turned 45 degrees about y gets 0.5 * 0.707 twice in e.x, so its world box is
    // about 1.41 wide. The fabs keeps a negative size from shrinking it.
    for (int col = 0; col < 3; ++col)
        e += glm::abs(Vector3(m[col])) * std::fabs(half[col]);
    return {c - e, c + e};
}

bool BoxCollider::Raycast(const Vector3& origin, const Vector3& dir, float maxDistance, float& distance,
                          Vector3& normal) const
{
    const Bounds b = bounds();
    if (b.Contains(origin))
        return false;
    // Intersects the ray's spans between the three pairs of faces. Starting from 0 and maxDistance
    // drops entries behind the origin or out of reach.
    float tNear = 0, tFar = maxDistance;
    int axisNear = -1;
    for (int a = 0; a < 3; ++a) {
        // A ray parallel to these faces never crosses them, so it can hit only if it already runs
        // between them; this also avoids dividing by zero.
        if (std::fabs(dir[a]) < 1e-12f) {
            if (origin[a] < b.min[a] || origin[a] > b.max[a])
                return false;
            continue;
        }
        float t1 = (b.min[a] - origin[a]) / dir[a];
        float t2 = (b.max[a] - origin[a]) / dir[a];
        if (t1 > t2)
            std::swap(t1, t2);
        if (t1 > tNear) {
            tNear = t1;
            axisNear = a;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar)
            return false;
    }
    // The entry never moved past 0, so there is no face to take a normal from.
    if (axisNear < 0)
        return false;
    distance = tNear;
    normal = Vector3(0);
    normal[axisNear] = dir[axisNear] > 0 ? -1.0f : 1.0f;
    return true;
}

bool SphereCollider::worldSphere(Vector3& worldCenter, float& worldRadius) const
{
    // The absolute value keeps the radius positive under a mirroring scale.
    const Vector3 s = glm::abs(transform().lossyScale());
    worldCenter = transform().TransformPoint(center);
    worldRadius = radius * std::max({s.x, s.y, s.z});
    return true;
}

Bounds SphereCollider::bounds() const
{
    Vector3 c;
    float r = 0;
    worldSphere(c, r);
    return {c - Vector3(r), c + Vector3(r)};
}

bool SphereCollider::Raycast(const Vector3& origin, const Vector3& dir, float maxDistance, float& distance,
                             Vector3& normal) const
{
    Vector3 c;
    float r = 0;
    worldSphere(c, r);
    const Vector3 oc = origin - c;
    // With dir of unit length, the hits solve t * t + 2 * b * t + cc = 0. From 5 units before a
    // sphere of radius 1, cc is 24, b is -5 and disc is 1, so the nearer root is t = 4.
    const float cc = glm::dot(oc, oc) - r * r;
    if (cc <= 0)
        return false; // starts inside
    const float b = glm::dot(oc, dir);
    const float disc = b * b - cc;
    if (b > 0 || disc < 0)
        return false;
    const float t = -b - std::sqrt(disc);
    if (t < 0 || t > maxDistance)
        return false;
    distance = t;
    normal = glm::normalize(origin + dir * t - c);
    return true;
}

Rigidbody::Rigidbody()
{
    Physics::added(this);
}

Rigidbody::~Rigidbody()
{
    Physics::removed(this);
}

} // namespace platform
