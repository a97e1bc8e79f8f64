// EffectLevelUnlock: two glow rings that grow and fade over a freshly unlocked level, over and over.
#include "game/fx/EffectLevelUnlock.h"

#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"

using namespace platform;

namespace {

// An instant fade of the image's group: what a zero-length fade comes down to.
void setAlpha(GameObject* image, float alpha)
{
    // The fades call this on every tick, and their image may be gone by then.
    if (!image)
        return;
    CanvasGroup* group = image->GetComponent<CanvasGroup>();
    if (!group)
        group = image->AddComponent<CanvasGroup>();
    group->alpha = alpha;
}

} // namespace

void EffectLevelUnlock::Start()
{
    runEffect();
}

void EffectLevelUnlock::runEffect()
{
    image1Step();
    image2Step();
}

void EffectLevelUnlock::image1Step()
{
    GameObject* image = image1.get();
    if (!image)
        return;
    setAlpha(image, 0.3f);
    image->transform().localScale = Vector3(0.2f, 0.2f, 1);
    Tween::Scale(image, Vector3(2, 2, 1), 0.7f).SetEase(Ease::Linear);
    Ref<GameObject> target(image);
    // This tween changes nothing and serves as a timer: alpha stays at 0.3 for 0.5 seconds, then
    // fades for 0.2, ending with the 0.7-second growth.
    Tween::Value(image, 0.3f, 0.0f, 0.5f, [](float) {})
        .SetName("delay1")
        .SetEase(Ease::Linear)
        .OnComplete([target] {
            if (!target)
                return;
            Tween::Value(target.get(), 0.3f, 0.0f, 0.2f, [target](float a) { setAlpha(target.get(), a); })
                .SetName("delay4")
                .SetEase(Ease::Linear);
        });
}

void EffectLevelUnlock::image2Step()
{
    GameObject* image = image2.get();
    if (!image)
        return;
    // The second ring stays invisible through its 0.2-second wait, so it trails the first.
    setAlpha(image, 0);
    image->transform().localScale = Vector3(0.2f, 0.2f, 1);
    Ref<GameObject> target(image);
    // The callbacks run later, so they hold Refs to the image and this component and test them
    // before use.
    Ref<EffectLevelUnlock> self(this);
    Tween::Value(image, 1.0f, 0.0f, 0.2f, [](float) {})
        .SetName("delay2")
        .SetEase(Ease::Linear)
        .OnComplete([target, self] {
            if (!target)
                return;
            // Another timer: growth starts with it and lasts 0.7 seconds, covering its 0.5 seconds
            // and the 0.2-second fade after it.
            Tween::Value(target.get(), 1.0f, 0.0f, 0.5f, [](float) {})
                .SetName("delay3")
                .SetEase(Ease::Linear)
                .OnStart([target] {
                    setAlpha(target.get(), 0.3f);
                    Tween::Scale(target.get(), Vector3(2.2f, 2.2f, 1), 0.7f).SetEase(Ease::Linear);
                })
                .OnComplete([target, self] {
                    if (!target)
                        return;
                    Tween::Value(target.get(), 0.3f, 0.0f, 0.2f,
                                 [target](float a) { setAlpha(target.get(), a); })
                        .SetName("delay4")
                        .SetEase(Ease::Linear)
                        .OnComplete([self] {
                            // The cycle is 0.2 + 0.5 + 0.2 = 0.9 seconds. The first ring finished
                            // at 0.7, so restarting here does not cut it short.
                            if (self)
                                self->runEffect();
                        });
                });
        });
}
