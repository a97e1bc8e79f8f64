// GameObject: activation, components and the static finders over the live objects.
#include "platform/core/GameObject.h"

#include "platform/core/World.h"

namespace platform {

GameObject::GameObject(std::string objectName) : name(std::move(objectName)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent)
{
    auto* object = new GameObject(std::move(name));
    // The World takes the object over before it is parented; callers get a plain pointer and must
    // not delete it.
    World::adopt(object);
    if (parent)
        object->trans.SetParent(parent, false);
    return object;
}

bool GameObject::activeInHierarchy() const
{
    // Walks from this object up to the root; one switched-off ancestor makes the whole branch
    // below it inactive.
    for (const Transform* t = &trans; t; t = t->parent())
        if (!t->gameObject().selfActive)
            return false;
    return true;
}

void GameObject::SetActive(bool value)
{
    if (selfActive == value)
        return;
    // Under an inactive parent the object's own flag can flip while before and after are both
    // false; the World is then not told.
    const bool before = activeInHierarchy();
    selfActive = value;
    const bool after = activeInHierarchy();
    if (before != after)
        World::activationChanged(*this, after);
}

void GameObject::attach(std::unique_ptr<Component> component)
{
    // Set before the World hears of the component, since gameObject() dereferences it.
    component->owner = this;
    // Taken before the move empties the pointer; it stays good when the vector grows, as only the
    // pointers move.
    Component& c = *component;
    components.push_back(std::move(component));
    World::componentAdded(*this, c);
}

bool GameObject::visit(bool includeInactive, const std::function<bool(const GameObject&)>& f) const
{
    // True here skips this object and its whole branch but lets the walk go on to its siblings;
    // false means f asked to stop.
    if (IsDestroying() || (!includeInactive && !activeInHierarchy()))
        return true;
    if (!f(*this))
        return false;
    for (const Transform* c : trans.Children())
        if (!c->gameObject().visit(includeInactive, f))
            return false;
    return true;
}

GameObject* GameObject::FindWithTag(std::string_view t)
{
    for (GameObject* g : World::Objects())
        if (!g->IsDestroying() && g->tag == t && g->activeInHierarchy())
            return g;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t)
{
    std::vector<GameObject*> out;
    for (GameObject* g : World::Objects())
        if (!g->IsDestroying() && g->tag == t && g->activeInHierarchy())
            out.push_back(g);
    return out;
}

GameObject* GameObject::Find(std::string_view n)
{
    for (GameObject* g : World::Objects())
        if (!g->IsDestroying() && g->name == n && g->activeInHierarchy())
            return g;
    return nullptr;
}

void GameObject::Destroy(GameObject* object)
{
    if (object)
        World::requestDestroy(object);
}

void GameObject::Destroy(Component* component)
{
    if (component)
        World::requestDestroy(component);
}

void GameObject::DontDestroyOnLoad(GameObject* object)
{
    // The flag goes on the root, whichever object of the tree was passed, and isPersistent reads
    // it there, so a tree is kept as a whole.
    if (object)
        object->trans.root().gameObject().persistent = true;
}

bool GameObject::isPersistent() const
{
    const Transform* t = &trans;
    while (t->parent())
        t = t->parent();
    return t->gameObject().persistent;
}

GameObject* Instantiate(const Template& prefab, Transform* parent)
{
    // An empty template gives null; calling it would throw.
    return prefab ? prefab(parent) : nullptr;
}

GameObject* ChildAt(GameObject* root, std::string_view path)
{
    Transform* t = root ? root->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

} // namespace platform
