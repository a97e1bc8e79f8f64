// SceneColliders: see the header.
#include "game/scene/SceneColliders.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace scene {

// Each call adds another BoxCollider and looks for none already there, so call it once for each
// box wanted.
void AddBox(platform::GameObject* object, const platform::Vector3& center, const platform::Vector3& size, bool trigger)
{
    auto* box = object->AddComponent<platform::BoxCollider>();
    box->isTrigger = trigger;
    box->center = center;
    box->size = size;
}

// Kinematic, so that code moves the body and physics forces do not.
void AddKinematicBody(platform::GameObject* object)
{
    object->AddComponent<platform::Rigidbody>()->isKinematic = true;
}

} // namespace scene
