// TextFade: the alpha tween of a HUD text.
#include "game/hud/TextFade.h"

#include "platform/tween/Tween.h"

void FadeTextAlpha(platform::GameObject& owner, const platform::Ref<platform::Text>& text, float to, float seconds)
{
    if (!text)
        return;
    platform::Tween::Value(&owner, text->color.a, to, seconds, [text](float a) {
        if (text)
            text->color.a = a;
    });
}
