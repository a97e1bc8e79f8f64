// Selectable: the base of the controls (Button, Toggle, Slider, InputField): interactable,
// the colour tint of its target graphic by state, and the pressed state.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIBehaviour.h"

namespace platform {

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
};

class Selectable : public UIBehaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic; // the graphic on the same object when not set
    ColorBlock colors;

    // Interactable itself and not switched off by an enclosing CanvasGroup.
    bool IsInteractable() const;
    bool isPressed() const { return pressed; }

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

protected:
    void applyTint();
    bool pressed = false;
};

} // namespace platform
