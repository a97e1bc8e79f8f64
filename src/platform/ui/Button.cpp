// Button: the click.
#include "platform/ui/Button.h"

namespace platform {

void Button::OnPointerClick(PointerEventData&)
{
    if (isActiveAndEnabled() && IsInteractable())
        onClick.Invoke();
}

} // namespace platform
