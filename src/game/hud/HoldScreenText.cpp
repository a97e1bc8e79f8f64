// HoldScreenText: the "+n" counter that climbs with every hold tick and bows out after the hold.
#include "game/hud/HoldScreenText.h"

#include "Library/Timer.h"
#include "game/hud/TextFade.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

#include <string>

using namespace platform;

namespace {


void popTo(GameObject* self, float size, float seconds, Ease ease)
{
    Tween::Scale(self, Vector3(size, size, 1), seconds).SetEase(ease).OnComplete([self] {
        Tween::Scale(self, Vector3(1, 1, 1), 0.12f).SetEase(Ease::OutQuad);
    });
}

} // namespace

void HoldScreenText::Awake()
{
    Instance = this;
    if (!text)
        text = gameObject().GetComponent<Text>();
}

void HoldScreenText::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

void HoldScreenText::SetHoldScreenScore()
{
    score += 1;
    if (text) {
        text->text = "+" + std::to_string(score);
        text->color.a = 1;
    }
    // Ticks come every 0.1 s, faster than a pop lasts: each tick restarts the pop.
    Tween::Cancel(&gameObject());
    popTo(&gameObject(), 1.7f, 0.12f, Ease::InQuad);
}

void HoldScreenText::onComplete()
{
    Tween::Cancel(&gameObject());
    popTo(&gameObject(), 2, 0.15f, Ease::OutBack);
    Ref<HoldScreenText> me(this);
    Library::Timer::PerformWithDelay(600, [me](const Library::Timer::EventTimer&) {
        if (!me)
            return;
        me->score = 0;
        FadeTextAlpha(me->gameObject(), me->text, 0, 0.1f);
    });
}

void HoldScreenText::ClearScore()
{
    if (text)
        text->text.clear();
    FadeTextAlpha(gameObject(), text, 0, 0.1f);
}
