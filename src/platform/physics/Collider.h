// Collider: the shapes physics knows (boxes and spheres), as components of scene objects. A collider
// marked isTrigger reports contacts with moving bodies (Rigidbody) through OnTriggerEnter/Exit of the
// behaviours on both objects; ray casts hit triggers and solid colliders alike.
//
// Shapes are tested in world space as axis-aligned boxes: a box collider takes the world bounds of
// its eight corners, so it is exact for objects that are not rotated (the course is laid out along
// the axes) and slightly generous for rotated ones. A piece that rolls as it moves is best given a
// sphere, which rotation does not change.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Bounds.h"
#include "platform/core/Math.h"

#include <cstdint>

namespace platform {

class Rigidbody;


// A collider is a behaviour so that it follows its object's life: when it is disabled, its object
// deactivated or destroyed, its contacts end at once and both sides hear OnTriggerExit.
class Collider : public Behaviour {
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;

    // World-space bounds as they are now.
    virtual Bounds bounds() const = 0;
    // Whether this shape and `other` overlap in the world now (after their bounds do).
    bool Overlaps(const Collider& other) const;
    // Nearest entry of the ray into this shape within maxDistance; false when the ray misses or
    // starts inside (a piece's ray never hits its own collider). `direction` must be unit length.
    virtual bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, float& distance,
                         Vector3& normal) const = 0;

    void OnDisable() override;

protected:
    // The world-space sphere of a sphere collider; boxes answer false.
    virtual bool worldSphere(Vector3& center, float& radius) const { return false; }

private:
    friend class Physics;
    Rigidbody* stepBody = nullptr; // the body this collider belonged to at the last step
    uint64_t stepStamp = 0;
};

class BoxCollider : public Collider {
public:
    Vector3 center{0, 0, 0}; // local units
    Vector3 size{1, 1, 1};   // local units, scaled by the transform

    Bounds bounds() const override;
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, float& distance,
                 Vector3& normal) const override;
};

class SphereCollider : public Collider {
public:
    Vector3 center{0, 0, 0}; // local units
    float radius = 0.5f;     // local units, scaled by the largest axis of the transform's scale

    Bounds bounds() const override;
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, float& distance,
                 Vector3& normal) const override;

protected:
    bool worldSphere(Vector3& worldCenter, float& worldRadius) const override;
};

// Marks its object (and the colliders below it that have no nearer body) as a moving body. Only
// bodies take part in contacts: body against every other collider, other bodies included. Bodies
// are moved by the game (tweens, behaviours); physics never moves them.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;
    bool isKinematic = true;
};

} // namespace platform
