// The one live component of a kind (a scene's interface, a dialog, the menu music): a newer one
// replaces one that is still around (a scene reloaded over itself), and the slot empties only when
// the component in it goes, not when a replaced one is destroyed later.
#pragma once

#include "platform/core/GameObject.h"

namespace platform {

template <class T> void TakeInstance(T*& instance, T* self)
{
    if (instance && instance != self)
        GameObject::Destroy(&instance->gameObject());
    instance = self;
}

template <class T> void ReleaseInstance(T*& instance, const T* self)
{
    if (instance == self)
        instance = nullptr;
}

} // namespace platform
