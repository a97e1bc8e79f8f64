// CountText: the continue offer's countdown, a value tween that may pause while a video plays.
#include "game/hud/CountText.h"

#include "platform/core/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

#include <sstream>

using namespace platform;

namespace {

std::string numberText(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

void CountText::Awake()
{
    Instance = this;
}

void CountText::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

void CountText::Play(float from, float to, float seconds, std::function<void(float)> update,
                     std::function<void()> complete)
{
    Stop();
    onUpdate = std::move(update);
    onComplete = std::move(complete);
    if (Text* text = gameObject().GetComponent<Text>())
        text->text = numberText(from);
    tweenId = Tween::Value(&gameObject(), from, to, seconds,
                           [this](float value) {
                               if (onUpdate)
                                   onUpdate(value);
                           })
                  // The seconds run down evenly: an easing that rushes ahead would show "0" for most of
                  // the offer and empty the ring long before the time is up.
                  .SetEase(Ease::Linear)
                  .OnComplete([this] {
                      if (onComplete)
                          onComplete();
                  })
                  .id();
}

void CountText::Pause()
{
    Tween::FromId(tweenId).Pause();
}

void CountText::Resume()
{
    Tween::FromId(tweenId).Resume();
}

void CountText::Stop()
{
    Tween::FromId(tweenId).Cancel();
    tweenId = 0;
}
