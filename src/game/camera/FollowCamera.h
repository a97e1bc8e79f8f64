// FollowCamera: an object that keeps level with the piece along the course at the camera's
// height (less an offset) and turns with the camera.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

class FollowCamera : public platform::Behaviour {
public:
    platform::Ref<platform::GameObject> MainCamera;
    platform::Ref<platform::GameObject> Player;
    platform::Vector3 offsetsPos { 0, 0, 0 }; // scene value

    void Update() override;
};
