// CountScoreComplete: the result score's count-up, a value tween on the score text.
#include "game/hud/CountScoreComplete.h"

#include "platform/core/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

#include <cmath>

using namespace platform;

// Runs a number from 0 up to a score on one value tween and hands the rounded values to the
// caller, who has to write them to the text: Play itself writes just the starting "0". A new Play
// replaces the running count.
void CountScoreComplete::Awake()
{
    Instance = this;
}

void CountScoreComplete::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

void CountScoreComplete::Play(int score, float time, std::function<void(int)> update,
                              std::function<void()> complete)
{
    onUpdate = std::move(update);
    onComplete = std::move(complete);
    // The old tween's lambdas read the members just replaced, so without this cancel they would
    // feed the old values to the new caller.
    Tween::FromId(tweenId).Cancel();
    if (Text* text = gameObject().GetComponent<Text>())
        text->text = "0";
    tweenId = Tween::Value(&gameObject(), 0.0f, static_cast<float>(score), time,
                           [this](float value) {
                               // Rounds to the nearest whole number: 41.6 reports 42.
                               if (onUpdate)
                                   onUpdate(static_cast<int>(std::lround(value)));
                           })
                  .OnComplete([this] {
                      if (onComplete)
                          onComplete();
                  })
                  .id();
}
