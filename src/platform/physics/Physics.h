// Physics: trigger contacts of moving bodies and ray casts, stepped once per frame by the main loop
// (after tweens, before LateUpdate).
//
// Contacts: every active, enabled collider of a body (an object with a Rigidbody, or below one) is
// tested against every other active, enabled collider, other bodies' included, but not against the
// colliders of its own body. A pair counts when at least one of the two is a trigger; two solid
// colliders report nothing (the game only listens to triggers). When a pair starts to overlap,
// OnTriggerEnter(other) is called once on every behaviour, enabled or not, of each collider's object and,
// when the body sits on another object, on that object's behaviours too; when it stops overlapping, or one
// side is disabled, deactivated or destroyed, OnTriggerExit(other) follows once in the same way.
// Behaviours of objects on their way out (destroyed) hear nothing more. Gameplay tells contacts
// apart by the other collider's tag: `other.gameObject().tag`.
#pragma once

#include "platform/core/Math.h"

namespace platform {

class Collider;
class Rigidbody;
class GameObject;

struct RaycastHit {
    Vector3 point{0};
    Vector3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    GameObject* gameObject() const;
};

class Physics {
public:
    static void Step();

    // The nearest collider (triggers included unless hitTriggers is false) that the ray enters within
    // maxDistance along the normalised direction. Colliders that contain the origin are not hit, and
    // neither are inactive or disabled ones.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit,
                        bool hitTriggers = true);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = 1e30f);

    static int ContactCount();  // pairs overlapping now
    static int ColliderCount(); // colliders that exist, active or not
    static void Clear();        // forgets every contact without telling anyone (tests, shutdown)

private:
    friend class Collider;
    friend class Rigidbody;
    static void added(Collider* collider);
    static void removed(Collider* collider);
    static void added(Rigidbody* body);
    static void removed(Rigidbody* body);
    static void endContacts(Collider* collider);
};

} // namespace platform
