// Transform: hierarchy edits and the local/world pose conversions.
#include "platform/core/Transform.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace platform {

// Stores each pose relative to the parent and works out world values on demand by walking up the
// parent chain. Moving a parent therefore moves its descendants without touching them, and the
// world setters convert back through the parent's inverse before storing. A child's parent pointer
// and the parent's child list describe the same link and have to change together, which detach and
// SetParent do. Reparenting also reports a change of active state to the world.
const std::shared_ptr<LifeToken>& Transform::lifeToken() const { return owner->lifeToken(); }

void Transform::detach()
{
    if (parentPtr) {
        auto& siblings = parentPtr->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parentPtr = nullptr;
    }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays)
{
    if (newParent == parentPtr)
        return;
    for (Transform* p = newParent; p; p = p->parentPtr)
        if (p == this)
            return; // a transform cannot become its own descendant

    // The active state and world pose are read before detaching, because they depend on the old
    // parent.
    const bool wasActive = owner->activeInHierarchy();
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();

    detach();
    parentPtr = newParent;
    if (newParent)
        newParent->children.push_back(this);

    // Without this the local values stay as they are, so the object takes up the same offset under
    // its new parent. The setters must run after the link is made, since they convert through the
    // new parent.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vector3 parentScale = newParent ? newParent->lossyScale() : Vector3(1);
        // A world scale of 6 under a parent scale of 2 gives a local scale of 3. On an axis where
        // the parent's scale is 0 the world value is kept, which avoids a division by zero.
        auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
        localScale = { safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
            safeDiv(worldScale.z, parentScale.z) };
    }
    // The new ancestors may be hidden or shown differently from the old ones; the world is told
    // only when the result really changed.
    const bool nowActive = owner->activeInHierarchy();
    if (wasActive != nowActive)
        World::activationChanged(*owner, nowActive);
}

Transform* Transform::GetChild(int index) const
{
    if (index < 0 || index >= static_cast<int>(children.size()))
        return nullptr;
    return children[static_cast<size_t>(index)];
}

// Walks down child names separated by slashes, taking the first match that is not being destroyed,
// hidden or not. A missing name gives null.
Transform* Transform::Find(std::string_view path) const
{
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : current->children)
            if (!c->owner->IsDestroying() && c->owner->name == name) {
                next = c;
                break;
            }
        if (!next)
            return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    // An empty path never leaves this transform and gives null rather than the transform itself.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const
{
    if (!parentPtr)
        return 0;
    const auto& s = parentPtr->children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index)
{
    if (!parentPtr)
        return;
    auto& s = parentPtr->children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, so the limit is the number of other siblings: among three
    // children, index 3 becomes 2, the last place. SetAsLastSibling relies on this when it passes
    // the full child count.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(parentPtr ? parentPtr->childCount() : 0); }

bool Transform::IsChildOf(const Transform& other) const
{
    // The walk starts at this transform, so it counts as a child of itself.
    for (const Transform* p = this; p; p = p->parentPtr)
        if (p == &other)
            return true;
    return false;
}

Transform& Transform::root()
{
    Transform* t = this;
    while (t->parentPtr)
        t = t->parentPtr;
    return *t;
}

Matrix4 Transform::localMatrix() const
{
    // Built as translation times rotation times scale, so a point is scaled first, then turned,
    // then moved.
    Matrix4 m = glm::translate(Matrix4(1), localPosition);
    m *= glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

Matrix4 Transform::localToWorldMatrix() const
{
    return parentPtr ? parentPtr->localToWorldMatrix() * localMatrix() : localMatrix();
}

Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const
{
    // Only the parent's matrix is needed, as a transform's own rotation and scale do not move its
    // origin.
    return parentPtr ? Vector3(parentPtr->localToWorldMatrix() * Vector4(localPosition, 1)) : localPosition;
}

void Transform::SetPosition(const Vector3& world)
{
    localPosition = parentPtr ? Vector3(parentPtr->worldToLocalMatrix() * Vector4(world, 1)) : world;
}

Quaternion Transform::rotation() const
{
    return parentPtr ? parentPtr->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(const Quaternion& world)
{
    // Undoes the parent's world rotation from the left, matching the parent-times-local order in
    // rotation().
    localRotation = parentPtr ? glm::inverse(parentPtr->rotation()) * world : world;
}

Vector3 Transform::eulerAngles() const { return QuaternionToEuler(rotation()); }
void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(EulerToQuaternion(degrees)); }
Vector3 Transform::localEulerAngles() const { return QuaternionToEuler(localRotation); }
void Transform::SetLocalEulerAngles(const Vector3& degrees) { localRotation = EulerToQuaternion(degrees); }

// Multiplies axis by axis and ignores rotation, so it is not exact for a turned child under an
// unevenly scaled parent.
Vector3 Transform::lossyScale() const { return parentPtr ? parentPtr->lossyScale() * localScale : localScale; }

Vector3 Transform::TransformPoint(const Vector3& local) const
{
    return Vector3(localToWorldMatrix() * Vector4(local, 1));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const
{
    return Vector3(worldToLocalMatrix() * Vector4(world, 1));
}

// Uses rotation alone, so scale and position have no effect and the vector keeps its length.
Vector3 Transform::TransformDirection(const Vector3& local) const { return rotation() * local; }
Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }
Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }

void Transform::Translate(const Vector3& delta, bool worldSpace)
{
    // A local delta is turned into world axes but not scaled, so its length is in world units
    // either way.
    SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

// Multiplying on the right turns the object about its own current axes, not its parent's.
void Transform::Rotate(const Vector3& eulerDegrees) { localRotation = localRotation * EulerToQuaternion(eulerDegrees); }

void Transform::LookAt(const Vector3& target, const Vector3& worldUp)
{
    const Vector3 dir = target - position();
    // A target at the object's own position gives no direction, and normalizing a zero vector
    // would put NaN in the rotation, so the old rotation stays.
    if (glm::length(dir) < 1e-6f)
        return;
    // glm's quatLookAt looks down -z; the engine's forward is +z.
    SetRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

} // namespace platform
