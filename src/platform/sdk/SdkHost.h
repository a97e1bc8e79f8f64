// SdkHost: the persistent object whose routines stand for the work a platform SDK does on its own
// threads; their results come back on the main thread, a frame or more later.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

#include <functional>

namespace platform::sdk {

class SdkHost : public Behaviour {
public:
    static SdkHost* instance();
    // Calls action after seconds of real time (at the earliest on the next frame).
    static RoutineHandle After(double seconds, std::function<void()> action);

    void OnDestroy() override;

private:
    static inline SdkHost* m_Instance = nullptr;
};

} // namespace platform::sdk
