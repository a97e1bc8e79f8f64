// BackgroundController: lays the background cubes out in a chain along z on its first frame.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

class BackgroundController : public platform::Behaviour {
public:
    static inline BackgroundController* _Instance = nullptr;

    // Scene values.
    platform::Template CubeTemplate;
    int cubeSize = 8;

    platform::Vector3 location{0, 0, 0};

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
