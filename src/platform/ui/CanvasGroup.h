// CanvasGroup: fades and disables a whole subtree. Alpha multiplies down the hierarchy (a group
// at 0.5 inside a group at 0.5 draws at 0.25); interactable false turns off every control below;
// blocksRaycasts false lets the pointer pass through the subtree.
#pragma once

#include "platform/ui/UIBehaviour.h"

namespace platform {

class CanvasGroup : public UIBehaviour {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The alpha this object is drawn with: the product of its own and every enclosing group's.
    static float EffectiveAlpha(const GameObject& object);
    // Whether controls on this object may react (no enclosing group turned interaction off).
    static bool AllowsInteraction(const GameObject& object);
};

} // namespace platform
