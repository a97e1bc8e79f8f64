// Component and Behaviour: what hangs on a GameObject. Behaviours get the engine's lifecycle calls
// (Awake, OnEnable, Start, Update, LateUpdate, OnDisable, OnDestroy, trigger contacts) and host routines.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {

class GameObject;
class Transform;
class Collider;

class Component : public Object {
public:
    ~Component() override = default;
    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;

private:
    friend class GameObject;
    friend class World;
    GameObject* owner = nullptr;
};

class Behaviour : public Component {
public:
    bool enabled() const { return isEnabled; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}

private:
    friend class World;
    friend class GameObject;
    friend struct LifecycleAccess;
    bool isEnabled = true;
    bool awoken = false;
    bool started = false;
    bool enabledCalled = false; // OnEnable ran and OnDisable has not
};

} // namespace platform
