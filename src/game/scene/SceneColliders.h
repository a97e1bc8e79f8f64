// SceneColliders: collider and body set-up for the scene builders, kept apart so that a builder
// that also makes meshes needs no physics header (the render and physics headers each declare a
// bounds type of their own).
#pragma once

#include "platform/core/Math.h"

namespace platform {
class GameObject;
}

namespace scene {

// A box collider on `object` (local centre and size), a trigger or a solid one.
void AddBox(platform::GameObject* object, const platform::Vector3& center, const platform::Vector3& size, bool trigger);
// Marks `object` as the moving body (the piece).
void AddKinematicBody(platform::GameObject* object);

} // namespace scene
