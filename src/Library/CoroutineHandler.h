// CoroutineHandler: the application-wide routine runner, a persistent object that hosts the routines
// of timers without owner, web requests and house-ad downloads, so they survive scene changes.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace Library {

class CoroutineHandler : public platform::Behaviour {
public:
    static CoroutineHandler* instance();
    static platform::RoutineHandle StartStaticCoroutine(platform::Routine routine);
    static void StopStaticCoroutine(platform::RoutineHandle handle);

    void OnDisable() override;
    void OnDestroy() override;

private:
    static inline CoroutineHandler* m_Instance = nullptr;
};

} // namespace Library
