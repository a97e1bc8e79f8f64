// World: object ownership, the lifecycle calls in their order, deferred destruction and scene loads.
#include "platform/core/World.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>

namespace platform {

namespace {

// Only owned and the components vector inside each object hold ownership; live, behaviours and
// both queues are raw pointers, so an entry has to leave them before its object is freed.
struct WorldState {
    std::vector<std::unique_ptr<GameObject>> owned;
    std::vector<GameObject*> live;      // creation order
    std::vector<Behaviour*> behaviours; // creation order
    std::vector<GameObject*> destroyQueue;
    std::vector<Component*> destroyComponents;
    std::map<std::string, World::SceneBuilder> scenes;
    std::string activeScene;
    std::string pendingScene;
    bool hasPending = false;
    uint64_t serial = 0;
};

WorldState& W()
{
    static WorldState s;
    return s;
}

void callEnable(Behaviour& b);
void callDisable(Behaviour& b);

// Depth-first list of an object and its descendants.
void collect(GameObject& g, std::vector<GameObject*>& out)
{
    // The parent is listed before its children, which is why FlushDestroyed runs a parent's
    // OnDestroy ahead of theirs.
    out.push_back(&g);
    for (Transform* c : g.transform().Children())
        collect(c->gameObject(), out);
}

} // namespace

// The friend-only lifecycle steps live in World so behaviours keep their flags private.
struct LifecycleAccess {
    static void awake(Behaviour& b)
    {
        if (b.awoken)
            return;
        // Set before the call, so an Awake that toggles its own object or enabled state cannot run
        // a second time.
        b.awoken = true;
        b.Awake();
    }
    static void enable(Behaviour& b)
    {
        // enabledCalled keeps OnEnable and OnDisable strictly paired: a repeated enable is
        // ignored, and disable does nothing unless an enable came first.
        if (b.enabledCalled || !b.isEnabled || b.IsDestroying())
            return;
        b.enabledCalled = true;
        b.OnEnable();
    }
    static void disable(Behaviour& b)
    {
        if (!b.enabledCalled)
            return;
        b.enabledCalled = false;
        b.OnDisable();
    }
    static bool startable(const Behaviour& b) { return !b.started && b.awoken; }
    static void start(Behaviour& b)
    {
        b.started = true;
        b.Start();
    }
    static bool started(const Behaviour& b) { return b.started; }
    static bool awoken(const Behaviour& b) { return b.awoken; }
};

namespace {

void callEnable(Behaviour& b)
{
    LifecycleAccess::enable(b);
}
void callDisable(Behaviour& b)
{
    LifecycleAccess::disable(b);
}

} // namespace

// Takes ownership of a heap object, so each pointer may be passed only once. Serials start at 1
// and are never reused, not even after Clear.
void World::adopt(GameObject* object)
{
    WorldState& s = W();
    object->serial = ++s.serial;
    s.owned.emplace_back(object);
    s.live.push_back(object);
}

// The behaviour is registered even on an inactive object; its Awake then waits until
// activationChanged reaches it. Start is left to RunStart in either case.
void World::componentAdded(GameObject& object, Component& component)
{
    auto* b = dynamic_cast<Behaviour*>(&component);
    if (!b)
        return;
    W().behaviours.push_back(b);
    if (object.activeInHierarchy()) {
        LifecycleAccess::awake(*b);
        // Awake may have destroyed the component or deactivated the object, so both are checked
        // again before OnEnable.
        if (!b->IsDestroying() && object.activeInHierarchy())
            callEnable(*b);
    }
}

// Gathers the affected objects first and makes the calls afterwards, so a callback that changes
// the hierarchy does not disturb the walk.
void World::activationChanged(GameObject& object, bool nowActive)
{
    std::vector<GameObject*> subtree;
    // Children that are themselves inactive do not change state.
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // The starting object is exempt because its own flag may already be off when it is being
        // deactivated.
        if (g != &object && !g->activeSelf())
            continue;
        subtree.push_back(g);
        const auto& children = g->transform().Children();
        // Pushed in reverse so they pop in sibling order: children A, B go on as B, A, and A's
        // whole subtree is handled before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    for (GameObject* g : subtree) {
        // Components may be added by these calls; walk a snapshot.
        std::vector<Behaviour*> bs = g->GetComponents<Behaviour>();
        for (Behaviour* b : bs) {
            if (nowActive) {
                // An earlier callback may have switched this object off again; its remaining
                // behaviours then get no Awake or OnEnable in this pass.
                if (!g->activeInHierarchy())
                    break;
                LifecycleAccess::awake(*b);
                if (g->activeInHierarchy())
                    callEnable(*b);
            } else {
                callDisable(*b);
                Routines::StopAll(b);
            }
        }
    }
}

void World::behaviourEnabledChanged(Behaviour& behaviour)
{
    // Under an inactive object the flag alone changes; activationChanged makes the calls once the
    // object becomes active.
    if (!behaviour.gameObject().activeInHierarchy())
        return;
    if (behaviour.enabled()) {
        LifecycleAccess::awake(behaviour);
        callEnable(behaviour);
    } else {
        // Unlike deactivating the object, this does not stop the behaviour's routines.
        callDisable(behaviour);
    }
}

// Marks the whole subtree at once but queues only its top object. A later request for a descendant
// returns early, while a child queued before its parent stays in the queue and is deduplicated in
// the flush.
void World::requestDestroy(GameObject* object)
{
    if (object->IsDestroying())
        return;
    std::vector<GameObject*> subtree;
    collect(*object, subtree);
    for (GameObject* g : subtree)
        g->destroying = true;
    W().destroyQueue.push_back(object);
}

void World::requestDestroy(Component* component)
{
    if (component->IsDestroying())
        return;
    component->destroying = true;
    W().destroyComponents.push_back(component);
}

namespace {

// Order matters: OnDisable, then the routines end, then OnDestroy. A behaviour that was never
// awake, such as one on an object that was never active, gets no OnDestroy.
void destroyBehaviourCalls(Behaviour& b)
{
    callDisable(b);
    Routines::StopAll(&b);
    if (LifecycleAccess::awoken(b))
        b.OnDestroy();
}

} // namespace

// Each round makes the callbacks while everything still exists, then removes the pointers from the
// lists, and frees the memory last.
void World::FlushDestroyed()
{
    WorldState& s = W();
    // OnDestroy may destroy more objects; keep going until the queues are empty.
    while (!s.destroyQueue.empty() || !s.destroyComponents.empty()) {
        std::vector<Component*> comps;
        // Swapped out so that requests made during the callbacks land in a fresh queue and are
        // handled in the next round.
        comps.swap(s.destroyComponents);
        std::unordered_set<const void*> gone;
        for (Component* c : comps) {
            if (c->owner->IsDestroying())
                continue; // goes with its object below
            if (auto* b = dynamic_cast<Behaviour*>(c))
                destroyBehaviourCalls(*b);
            gone.insert(c);
        }
        for (Component* c : comps) {
            // Skips components left to their object, including those whose object was marked for
            // destruction by a callback in the loop above.
            if (!gone.count(c))
                continue;
            auto& list = c->owner->components;
            list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }),
                       list.end());
        }

        std::vector<GameObject*> roots;
        roots.swap(s.destroyQueue);
        std::vector<GameObject*> objects;
        std::unordered_set<const GameObject*> going;
        // An OnDestroy may hang a new object under one that is going: it goes too, with its own
        // calls, so nothing outlives its parent. Walk the subtrees again until they hold nothing new.
        for (size_t called = 0;;) {
            std::vector<GameObject*> now;
            for (GameObject* r : roots)
                collect(*r, now);
            for (GameObject* g : now)
                if (going.insert(g).second) {
                    g->destroying = true;
                    objects.push_back(g);
                }
            // Ends once a walk adds nothing. With a root and one child, called goes from 0 to 2;
            // if an OnDestroy adds a third object, the next walk finds it and called reaches 3;
            // the walk after that finds nothing and stops.
            if (called == objects.size())
                break;
            for (; called < objects.size(); ++called) {
                // A snapshot: an OnDestroy may add components to its own object.
                std::vector<Component*> components;
                for (auto& c : objects[called]->components)
                    components.push_back(c.get());
                for (Component* c : components)
                    if (auto* b = dynamic_cast<Behaviour*>(c))
                        destroyBehaviourCalls(*b);
            }
        }
        // An object that was going stays going even if an OnDestroy moved it under one that stays:
        // the parent that stays lets it go, so it never keeps a child that was freed.
        for (GameObject* g : objects)
            if (Transform* parent = g->transform().parent(); parent && !going.count(&parent->gameObject()))
                g->transform().detach();
        for (GameObject* g : objects) {
            gone.insert(g);
            for (auto& c : g->components)
                gone.insert(c.get());
        }
        // Both lists are purged before the components and objects are freed; gone is compared by
        // address only.
        std::erase_if(s.behaviours, [&](Behaviour* b) { return gone.count(b) > 0; });
        std::erase_if(s.live, [&](GameObject* g) { return gone.count(g) > 0; });
        for (GameObject* g : objects) {
            // Components are freed while every object of the group still exists, and the links are
            // cut so that no transform points at a neighbour already freed by the erase below.
            g->components.clear();
            g->trans.children.clear();
            g->trans.parentPtr = nullptr;
        }
        std::erase_if(s.owned, [&](const std::unique_ptr<GameObject>& g) { return gone.count(g.get()) > 0; });
    }
}

void World::RegisterScene(const std::string& name, SceneBuilder builder)
{
    W().scenes[name] = std::move(builder);
}

bool World::HasScene(const std::string& name)
{
    return W().scenes.count(name) > 0;
}

// Only records the request. If it is called again before ProcessPendingScene, the last name wins.
void World::LoadScene(const std::string& name)
{
    W().pendingScene = name;
    W().hasPending = true;
}

void World::LoadSceneNow(const std::string& name)
{
    WorldState& s = W();
    auto it = s.scenes.find(name);
    // An unknown name leaves the current scene and its objects untouched.
    if (it == s.scenes.end()) {
        Log::Write("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return;
    }
    // Only roots are tested, so a child of a persistent root survives with it, and the children of
    // other roots go through requestDestroy.
    for (GameObject* g : std::vector<GameObject*>(s.live))
        if (!g->transform().parent() && !g->persistent)
            requestDestroy(g);
    FlushDestroyed();
    // Set between teardown and build: the OnDestroy calls still see the old scene's name, and the
    // builder sees the new one.
    s.activeScene = name;
    SceneBuilder builder = it->second; // the builder may register scenes itself
    builder();
}

const std::string& World::ActiveSceneName()
{
    return W().activeScene;
}

void World::ProcessPendingScene()
{
    WorldState& s = W();
    if (!s.hasPending)
        return;
    // Cleared before loading, so a LoadScene call made by the builder stays pending for the next
    // call.
    s.hasPending = false;
    LoadSceneNow(s.pendingScene);
}

void World::RunStart()
{
    // Indexed, with the size read again on each turn, because a Start may append to behaviours and
    // invalidate iterators.
    WorldState& s = W();
    // Behaviours created by a Start get their own Start in the same pass.
    for (size_t i = 0; i < s.behaviours.size(); ++i) {
        Behaviour* b = s.behaviours[i];
        if (LifecycleAccess::startable(*b) && b->isActiveAndEnabled())
            LifecycleAccess::start(*b);
    }
}

void World::RunUpdate()
{
    // Behaviours added during the pass are not in the copy. Those destroyed during it stay
    // allocated until FlushDestroyed, and the active state is checked just before each call.
    const std::vector<Behaviour*> snapshot = W().behaviours;
    for (Behaviour* b : snapshot)
        if (LifecycleAccess::started(*b) && b->isActiveAndEnabled())
            b->Update();
}

void World::RunLateUpdate()
{
    const std::vector<Behaviour*> snapshot = W().behaviours;
    for (Behaviour* b : snapshot)
        if (LifecycleAccess::started(*b) && b->isActiveAndEnabled())
            b->LateUpdate();
}

// Destroys persistent objects too, but keeps the registered scenes, so one can be loaded again
// afterwards.
void World::Clear()
{
    WorldState& s = W();
    for (GameObject* g : std::vector<GameObject*>(s.live))
        if (!g->transform().parent())
            requestDestroy(g);
    FlushDestroyed();
    s.hasPending = false;
    s.activeScene.clear();
}

// Objects marked for destruction stay in this list until the flush. It is a reference to the live
// vector, so copy it before creating or flushing objects in a loop.
const std::vector<GameObject*>& World::Objects()
{
    return W().live;
}
int World::ObjectCount()
{
    return static_cast<int>(W().live.size());
}
int World::BehaviourCount()
{
    return static_cast<int>(W().behaviours.size());
}

} // namespace platform
