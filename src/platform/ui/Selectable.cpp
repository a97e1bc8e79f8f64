// Selectable: state tint and pressed tracking shared by the controls.
#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace platform {

bool Selectable::IsInteractable() const
{
    return interactable && CanvasGroup::AllowsInteraction(gameObject());
}

void Selectable::Awake()
{
    UIBehaviour::Awake();
    // A graphic assigned beforehand is kept.
    if (!targetGraphic)
        targetGraphic = gameObject().GetComponent<Graphic>();
}

void Selectable::OnDisable()
{
    // A press cut short by disabling must not show again on the next enable.
    pressed = false;
    applyTint();
}

void Selectable::LateUpdate()
{
    // Repeated every frame, so a change to interactable, the colours or an enclosing CanvasGroup
    // shows without any notification.
    applyTint();
}

void Selectable::applyTint()
{
    Graphic* g = targetGraphic.get();
    if (!g)
        return;
    // Disabled wins over pressed. The multiplier scales only the colour channels and leaves alpha
    // alone.
    Color c = !IsInteractable() ? colors.disabledColor : pressed ? colors.pressedColor : colors.normalColor;
    g->stateTint =
        Color(c.r * colors.colorMultiplier, c.g * colors.colorMultiplier, c.b * colors.colorMultiplier, c.a);
}

void Selectable::OnPointerDown(PointerEventData&)
{
    if (!IsInteractable())
        return;
    pressed = true;
    applyTint();
}

void Selectable::OnPointerUp(PointerEventData&)
{
    // Not gated by IsInteractable, so a control disabled while held is still released.
    pressed = false;
    applyTint();
}

} // namespace platform
