// UIBehaviour: every UI component stands on a RectTransform.
#include "platform/ui/UIBehaviour.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void UIBehaviour::Awake()
{
    RectTransform::Of(gameObject());
}

RectTransform& UIBehaviour::rectTransform() const
{
    return *RectTransform::Of(gameObject());
}

} // namespace platform
