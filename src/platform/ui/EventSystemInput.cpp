// EventSystem::Process: the frame's touches from Input.
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"

namespace platform {

void EventSystem::Process()
{
    ProcessTouches(Input::touches());
}

} // namespace platform
