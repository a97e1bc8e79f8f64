// World: the objects that exist now and the frame phases that drive their behaviours. Scenes are
// registered by name with a builder; a scene load replaces every non-persistent object at the end
// of the frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

class GameObject;
class Behaviour;

class World {
public:
    using SceneBuilder = std::function<void()>;

    static void RegisterScene(const std::string& name, SceneBuilder builder);
    static bool HasScene(const std::string& name);
    // Loads at the end of the current frame (the last request of a frame wins).
    static void LoadScene(const std::string& name);
    // Loads at once; for boot and tests, never from inside a behaviour.
    static void LoadSceneNow(const std::string& name);
    static const std::string& ActiveSceneName();

    // Frame phases, in the order the main loop calls them.
    static void RunStart();
    static void RunUpdate();
    static void RunLateUpdate();
    static void FlushDestroyed();
    static void ProcessPendingScene();

    // Destroys everything, persistent objects included (shutdown and tests).
    static void Clear();

    static const std::vector<GameObject*>& Objects(); // every live object, creation order
    static int ObjectCount();
    static int BehaviourCount();

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;
    static void adopt(GameObject* object);
    static void componentAdded(GameObject& object, class Component& component);
    static void activationChanged(GameObject& object, bool nowActive);
    static void behaviourEnabledChanged(Behaviour& behaviour);
    static void requestDestroy(GameObject* object);
    static void requestDestroy(class Component* component);
};

} // namespace platform
