// EventSystem::Process: the frame's touches from Input.
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"

namespace platform {

void EventSystem::Process()
{
    ProcessTouches(Input::touches());
    const Vector2 wheel = Input::mouseScrollDelta();
    if (wheel.x != 0 || wheel.y != 0)
        ProcessScroll(Input::scrollPosition(), wheel);
}

} // namespace platform
