// Component and Behaviour: enabling and the routines a behaviour hosts.
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace platform {

Transform& Component::transform() const { return owner->transform(); }

void Behaviour::SetEnabled(bool value)
{
    // Setting the value it already has ends here, so the World hears only of real changes.
    if (isEnabled == value)
        return;
    isEnabled = value;
    World::behaviourEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const { return isEnabled && !IsDestroying() && gameObject().activeInHierarchy(); }

RoutineHandle Behaviour::StartCoroutine(Routine routine)
{
    // The enabled flag is not asked: a disabled behaviour on an active object can still start a
    // routine.
    if (!gameObject().activeInHierarchy() || IsDestroying()) {
        Log::Write("Coroutine couldn't be started because the game object '" + gameObject().name + "' is inactive");
        // The routine is dropped unstarted and the caller gets a default handle.
        return {};
    }
    return Routines::Start(this, std::move(routine));
}

void Behaviour::StopCoroutine(RoutineHandle handle) { Routines::Stop(handle); }
void Behaviour::StopAllCoroutines() { Routines::StopAll(this); }

} // namespace platform
