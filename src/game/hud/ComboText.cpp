// ComboText: the combo banner. From three on-beat landings in a row it pops in with "NICE", from six
// with "GREAT" and from nine with "PERFECT" and the combo itself (×9, ×10, …), in the game's language.
#include "game/hud/ComboText.h"

#include "Library/Timer.h"
#include "app/store/Language.h"
#include "game/hud/TextFade.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

#include <string>

using namespace platform;

void ComboText::Awake()
{
    Instance = this;
    if (!text)
        text = gameObject().GetComponent<Text>();
}

void ComboText::OnDestroy()
{
    Library::Timer::Cancel(tmrFade);
    tmrFade.reset();
    if (Instance == this)
        Instance = nullptr;
}

void ComboText::SetCombo(int combo)
{
    if (tmrFade) {
        Library::Timer::Cancel(tmrFade);
        tmrFade.reset();
    }
    Tween::Cancel(&gameObject());

    if (combo < 3) {
        perfect = 0;
        FadeTextAlpha(gameObject(), text, 0, 0.35f);
        return;
    }
    std::string banner;
    if (combo > 8) {
        perfect += 1;
        banner = Language::ToUpper(Language::Get("combo_perfect")) + "\n×" + std::to_string(combo);
    } else if (combo >= 6) {
        banner = Language::ToUpper(Language::Get("combo_great"));
    } else {
        banner = Language::ToUpper(Language::Get("combo_nice"));
    }
    if (text) {
        text->text = banner;
        text->color.a = 1;
    }
    transform().localScale = Vector3(0.1f, 0.1f, 1);
    GameObject* self = &gameObject();
    Tween::Scale(self, Vector3(1.4f, 1.4f, 1), 0.15f).SetEase(Ease::OutBack).OnComplete([self] {
        Tween::Scale(self, Vector3(1, 1, 1), 0.1f).SetEase(Ease::OutExpo);
    });
    // Unowned, as the banner's own fade: a pending one is cancelled by the next banner.
    Ref<ComboText> me(this);
    tmrFade = Library::Timer::PerformWithDelay(600, [me](const Library::Timer::EventTimer&) {
        if (!me)
            return;
        me->tmrFade.reset();
        FadeTextAlpha(me->gameObject(), me->text, 0, 0.1f);
    });
}
