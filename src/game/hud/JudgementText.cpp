// JudgementText: the judgement word and its early/late line, in the language of the game.
#include "game/hud/JudgementText.h"

#include "app/store/Language.h"
#include "platform/core/Time.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

#include <algorithm>

using namespace platform;
using judgement::Grade;

namespace {

// Shows a judgement in two stages that share shownAt. Show fills both texts, stamps the game time
// and starts the scale pop; Update then derives the alpha from the time passed and goes idle once
// it reaches 0.
constexpr double kHoldSeconds = 0.45;
constexpr double kFadeSeconds = 0.2;

void setAlpha(const Ref<Text>& text, float alpha)
{
    if (text)
        text->color.a = alpha;
}

} // namespace

Color JudgementText::ColorOf(Grade grade)
{
    switch (grade) {
    case Grade::Perfect:
        return {1, 0.84f, 0.28f, 1};
    case Grade::Good:
        return {0.55f, 0.9f, 1, 1};
    case Grade::Miss:
        break;
    }
    // Miss leaves the switch to end here, so a value outside the three grades is red too.
    return {1, 0.36f, 0.36f, 1};
}

void JudgementText::Awake()
{
    Instance = this;
}

void JudgementText::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

void JudgementText::Show(Grade grade, double errorMs)
{
    if (word) {
        word->text = Language::ToUpper(Language::Get(judgement::GradeKey(grade)));
        word->color = ColorOf(grade);
    }
    if (side) {
        // On the beat the side does not matter; the meter below still shows it.
        side->text =
            grade == Grade::Perfect
                ? std::string()
                : Language::ToUpper(Language::Get(errorMs < 0 ? "judgement_early" : "judgement_late"));
        side->color = {1, 1, 1, 1};
    }
    shownAt = Time::timeAsDouble;
    GameObject* self = &gameObject();
    // Landings can follow each other quickly; a pop still running would fight the new one over the
    // scale.
    Tween::Cancel(self);
    transform().localScale = {1.25f, 1.25f, 1};
    Tween::Scale(self, {1, 1, 1}, 0.12f).SetEase(Ease::OutQuad);
}

void JudgementText::Update()
{
    if (shownAt < 0)
        return;
    const double age = Time::timeAsDouble - shownAt;
    // Above 1 during the hold, hence the clamp. At 0.55 s it is 1 - 0.1 / 0.2 = 0.5, and at 0.65 s
    // it is 0.
    const float alpha = static_cast<float>(std::clamp(1.0 - (age - kHoldSeconds) / kFadeSeconds, 0.0, 1.0));
    setAlpha(word, alpha);
    setAlpha(side, alpha);
    // Cleared after the alpha is written, so both texts end fully transparent.
    if (alpha <= 0)
        shownAt = -1;
}
