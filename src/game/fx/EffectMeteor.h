// EffectMeteor: one streak that flies from the piece's place on screen to the combo banner when an
// on-beat landing extends a combo above 2. It starts by itself when it is activated.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace platform {
class Camera;
class RectTransform;
} // namespace platform

class EffectMeteor : public platform::Behaviour {
public:
    float _speed = 0.45f; // scene value: flight time, s
    platform::Ref<platform::RectTransform> comboText;
    platform::Ref<platform::Camera> mainCam;
    // The interface camera. The HUD canvas needs none (its world units are canvas units), so a
    // null camera maps screen points straight onto the canvas of `comboText`.
    platform::Ref<platform::Camera> uiCam;
    platform::Ref<platform::GameObject> player;
    bool isMove = false;

    platform::Vector3 PlayerPos() const;
    void FirstLocation();

    void Update() override;
};
