// TextFade: fades a HUD text's alpha with a tween owned by the given object, so stopping that
// object's tweens stops the fade too (the combo banner and the hold counter use it).
#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

void FadeTextAlpha(platform::GameObject& owner, const platform::Ref<platform::Text>& text, float to, float seconds);
