// frameCount: the frame-rate setting of the game scene and its on-screen FPS counter.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace platform {
class Text;
}

class frameCount : public platform::Behaviour {
public:
    // Scene values.
    platform::Ref<platform::Text> fpsText;
    float _hudRefreshRate = 1;
    int width = 720;
    int height = 1280;
    int frameRate = -1;

    float _timer = 0;

    void Awake() override;
    void Update() override;
};
