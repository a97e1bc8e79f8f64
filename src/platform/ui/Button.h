// Button: runs its onClick listeners when tapped (pressed and released over it without a drag).
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace platform {

class Button : public Selectable, public IPointerClickHandler {
public:
    UIEvent<> onClick;
    void OnPointerClick(PointerEventData& eventData) override;
};

} // namespace platform
