// ChangeLightColor: the scene light drifting through a palette; the ground takes each colour at once.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

#include <memory>
#include <vector>

namespace platform {
class Light;
class Material;
} // namespace platform

class ChangeLightColor : public platform::Behaviour {
public:
    // Scene values.
    std::vector<platform::Color> listColor;
    float _nextTime = 5;
    float _fillTime = 0.02f;
    std::shared_ptr<platform::Material> _groundMaterial;
    bool isChangeColor = true;

    platform::Ref<platform::Light> light;
    int numColor = 0;
    float _currentTime = 0;

    void Start() override;
    void Update() override;
};
