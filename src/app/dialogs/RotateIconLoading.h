// RotateIconLoading: a free-standing spinner that turns clockwise while its object is active.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace platform {
class RectTransform;
}

class RotateIconLoading : public platform::Behaviour {
public:
    int speed = 500; // degrees a second
    platform::Ref<platform::RectTransform> rectTransform;
    bool isRotate = true;

    void Awake() override;
    void Update() override;
};
