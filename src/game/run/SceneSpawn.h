// SceneSpawn: one scenery chunk; wakes the next chunk as the camera nears its middle and jumps
// ahead once the camera has passed its end.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class SceneSpawn : public platform::Behaviour {
public:
    bool canSpawnGround = true;
    platform::Vector3 objectChild { 0 };
    int lastChild = 0;

    void Awake() override;
    void Update() override;
};
