// Transform: position, rotation and scale of a GameObject relative to its parent, and the
// parent/child hierarchy (children in order, found by index or by path "A/B/C").
#pragma once

#include "platform/core/Math.h"

#include <memory>
#include <string_view>
#include <vector>

namespace platform {

class GameObject;
struct LifeToken;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner; }
    const std::shared_ptr<LifeToken>& lifeToken() const;

    Vector3 localPosition { 0, 0, 0 };
    Quaternion localRotation { 1, 0, 0, 0 };
    Vector3 localScale { 1, 1, 1 };

    Transform* parent() const { return parentPtr; }
    // worldPositionStays keeps the world pose; otherwise the local values carry over unchanged.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children.size()); }
    Transform* GetChild(int index) const;
    // Path of child names separated by '/', searched below this transform (inactive ones included).
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& other) const;
    Transform& root();

    Vector3 position() const;
    void SetPosition(const Vector3& world);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& world);
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);
    Vector3 lossyScale() const;

    Matrix4 localMatrix() const;
    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const;
    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;

    void Translate(const Vector3& delta, bool worldSpace = false);
    void Rotate(const Vector3& eulerDegrees);
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));

    const std::vector<Transform*>& Children() const { return children; }

private:
    friend class GameObject;
    friend class World;
    void detach();
    GameObject* owner;
    Transform* parentPtr = nullptr;
    std::vector<Transform*> children;
};

} // namespace platform
