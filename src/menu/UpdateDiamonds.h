// UpdateDiamonds: the diamond counter of the menu header. It redraws on "updateDiamonds": the balance
// in digits, the diamond just left of them and the plate behind both grown to fit.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace platform {
class Image;
class Text;
class Transform;
} // namespace platform

class UpdateDiamonds : public platform::Behaviour {
public:
    platform::Ref<platform::Image> bg;
    platform::Ref<platform::Image> imageDiamond;
    platform::Ref<platform::Text> textDiamond;

    void redraw();

    // The counter's right edge sits x from the right-middle of parent.
    static UpdateDiamonds* Create(platform::Transform* parent, float x);

    void Awake() override;
    void OnDestroy() override;
};
