// GameObject: a named, tagged node of the scene with a Transform and components. Objects are owned
// by the World (the current scene, or the persistent set); everyone else keeps Ref handles.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

class GameObject : public Object {
public:
    // Creates an active object in the current scene, optionally as the last child of `parent`.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    std::string name;
    std::string tag = "Untagged";
    bool CompareTag(std::string_view t) const { return tag == t; }

    Transform& transform() { return trans; }
    const Transform& transform() const { return trans; }

    bool activeSelf() const { return selfActive; }
    bool activeInHierarchy() const;
    void SetActive(bool value);

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args)
    {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        attach(std::move(owned));
        return raw;
    }

    template <typename T>
    T* GetComponent() const
    {
        for (const auto& c : components)
            if (!c->IsDestroying())
                if (auto* t = dynamic_cast<T*>(c.get()))
                    return t;
        return nullptr;
    }

    template <typename T>
    std::vector<T*> GetComponents() const
    {
        std::vector<T*> out;
        for (const auto& c : components)
            if (!c->IsDestroying())
                if (auto* t = dynamic_cast<T*>(c.get()))
                    out.push_back(t);
        return out;
    }

    // Depth first, this object included; inactive objects only when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const
    {
        T* found = nullptr;
        visit(includeInactive, [&](const GameObject& g) {
            if (!found)
                found = g.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }

    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<T*> out;
        visit(includeInactive, [&](const GameObject& g) {
            for (T* t : g.GetComponents<T>())
                out.push_back(t);
            return true;
        });
        return out;
    }

    template <typename T>
    T* GetComponentInParent() const
    {
        for (const Transform* t = &trans; t; t = t->parent())
            if (T* c = t->gameObject().template GetComponent<T>())
                return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    // The first active object with that tag (or name), in creation order.
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    static GameObject* Find(std::string_view name);

    // Deferred to the end of the frame; children go with their parent.
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    // Keeps a root object (and its children) alive across scene loads.
    static void DontDestroyOnLoad(GameObject* object);
    bool isPersistent() const;

    explicit GameObject(std::string objectName);
    ~GameObject() override;

private:
    friend class World;
    friend class Transform;
    void attach(std::unique_ptr<Component> component);
    // Calls f on this object and its descendants, depth first; f returns false to stop.
    bool visit(bool includeInactive, const std::function<bool(const GameObject&)>& f) const;

    Transform trans { *this };
    std::vector<std::unique_ptr<Component>> components;
    bool selfActive = true;
    bool persistent = false;
    uint64_t serial = 0; // creation order
};

// A template is a function that builds a hierarchy under a parent and returns its root.
using Template = std::function<GameObject*(Transform* parent)>;
GameObject* Instantiate(const Template& prefab, Transform* parent = nullptr);

// The object at a child path below root ("IconSong/Mask/Image"), or null, also for a null root.
GameObject* ChildAt(GameObject* root, std::string_view path);
// The component of the object at a child path below root, or null.
template <typename T> T* ComponentAt(GameObject* root, std::string_view path)
{
    GameObject* g = ChildAt(root, path);
    return g ? g->GetComponent<T>() : nullptr;
}

} // namespace platform
