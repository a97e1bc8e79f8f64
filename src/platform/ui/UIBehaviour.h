// UIBehaviour: the base of the UI components (graphics, controls, groups). It makes sure the
// object carries a RectTransform as soon as the component is added.
#pragma once

#include "platform/core/Component.h"

namespace platform {

class RectTransform;

class UIBehaviour : public Behaviour {
public:
    void Awake() override;
    RectTransform& rectTransform() const;
};

} // namespace platform
