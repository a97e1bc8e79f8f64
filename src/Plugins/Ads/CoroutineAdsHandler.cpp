// CoroutineAdsHandler: the persistent object "CoroutineAdsHandler".
#include "Plugins/Ads/CoroutineAdsHandler.h"

#include "platform/core/GameObject.h"

namespace Plugins::Ads {

// Creates the routine host on first use and keeps it across scene changes; starting a routine goes
// through instance().
CoroutineAdsHandler* CoroutineAdsHandler::instance()
{
    if (!m_Instance) {
        auto* go = platform::GameObject::Create("CoroutineAdsHandler");
        platform::GameObject::DontDestroyOnLoad(go);
        m_Instance = go->AddComponent<CoroutineAdsHandler>();
    }
    return m_Instance;
}

platform::RoutineHandle CoroutineAdsHandler::StartStaticCoroutine(platform::Routine routine)
{
    return instance()->StartCoroutine(std::move(routine));
}

void CoroutineAdsHandler::StopStaticCoroutine(platform::RoutineHandle handle)
{
    // Stopping creates no host, since without one there is nothing to stop.
    if (m_Instance)
        m_Instance->StopCoroutine(handle);
}

void CoroutineAdsHandler::OnDestroy()
{
    // Clears the pointer so the next instance() builds a new host.
    if (m_Instance == this)
        m_Instance = nullptr;
}

} // namespace Plugins::Ads
