// CanvasGroup: the group values as seen from any object below a group.
#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"

namespace platform {

// Both queries climb from the object itself towards the root and read each enabled group on the
// way, so a group also affects the object it sits on. Nothing is cached.
float CanvasGroup::EffectiveAlpha(const GameObject& object)
{
    float a = 1;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (auto* g = t->gameObject().GetComponent<CanvasGroup>(); g && g->enabled()) {
            a *= g->alpha;
            // Leaves after this group's own alpha is counted: 0.5 here below a parent at 0.5 gives
            // 0.5, not 0.25.
            if (g->ignoreParentGroups)
                break;
        }
    }
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object)
{
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (auto* g = t->gameObject().GetComponent<CanvasGroup>(); g && g->enabled()) {
            if (!g->interactable)
                return false;
            if (g->ignoreParentGroups)
                break;
        }
    }
    return true;
}

} // namespace platform
