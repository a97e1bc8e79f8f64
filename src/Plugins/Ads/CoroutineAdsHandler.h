// CoroutineAdsHandler: the ad manager's own routine host, a persistent object made on first use, so
// the ads rules request outlives every scene change.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace Plugins::Ads {

class CoroutineAdsHandler : public platform::Behaviour {
public:
    static CoroutineAdsHandler* instance();
    static platform::RoutineHandle StartStaticCoroutine(platform::Routine routine);
    static void StopStaticCoroutine(platform::RoutineHandle handle);

    void OnDestroy() override;

private:
    static inline CoroutineAdsHandler* m_Instance = nullptr;
};

} // namespace Plugins::Ads
