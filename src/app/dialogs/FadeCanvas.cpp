// FadeCanvas: group-alpha fades stepped once a frame by frame time ÷ fade time, so a full fade from 0
// to 1 takes the fade time whatever the frame rate.
#include "app/dialogs/FadeCanvas.h"

#include "Library/CoroutineHandler.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

using namespace platform;

namespace {

CanvasGroup* groupOf(GameObject& object)
{
    if (CanvasGroup* group = object.GetComponent<CanvasGroup>())
        return group;
    return object.AddComponent<CanvasGroup>();
}

Routine fadeRoutine(Ref<CanvasGroup> group, float alpha, float seconds, FadeCanvas::Callback onComplete)
{
    const bool lowering = group->alpha > alpha;
    // An object already at the target keeps its alpha: a fade-out of a clear page leaves it clear.
    bool reached = group->alpha == alpha;
    while (!reached) {
        // The object may go with a scene change while a hostless fade runs on the persistent runner.
        if (!group)
            co_return;
        const float step = Time::deltaTime / seconds;
        group->alpha = std::clamp(group->alpha + (lowering ? -step : step), 0.0f, 1.0f);
        reached = lowering ? group->alpha <= alpha : group->alpha >= alpha;
        if (!reached)
            co_await NextFrame{};
    }
    if (onComplete)
        onComplete();
}

} // namespace

void FadeCanvas::FadeIn(GameObject* object, float seconds, Callback onComplete, Behaviour* host)
{
    FadeTo(object, 1, seconds, std::move(onComplete), host);
}

void FadeCanvas::FadeOut(GameObject* object, float seconds, Callback onComplete, Behaviour* host)
{
    FadeTo(object, 0, seconds, std::move(onComplete), host);
}

void FadeCanvas::FadeTo(GameObject* object, float alpha, float seconds, Callback onComplete, Behaviour* host)
{
    if (!object)
        return;
    CanvasGroup* group = groupOf(*object);
    StopFade(object, host);
    if (seconds <= 0) {
        group->alpha = alpha;
        if (onComplete)
            onComplete();
        return;
    }
    Routine routine = fadeRoutine(group, alpha, seconds, std::move(onComplete));
    coroutines[object->name] = host ? host->StartCoroutine(std::move(routine))
                                    : Library::CoroutineHandler::StartStaticCoroutine(std::move(routine));
}

void FadeCanvas::StopFade(GameObject* object, Behaviour* host)
{
    if (!object)
        return;
    auto it = coroutines.find(object->name);
    if (it == coroutines.end())
        return;
    if (host)
        host->StopCoroutine(it->second);
    else
        Library::CoroutineHandler::StopStaticCoroutine(it->second);
    coroutines.erase(it);
}
