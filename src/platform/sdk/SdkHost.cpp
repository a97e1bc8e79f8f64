// SdkHost: made on first use as the persistent object "AdsSdkHost".
#include "platform/sdk/SdkHost.h"

#include "platform/core/GameObject.h"

namespace platform::sdk {

namespace {

// Runs actions later on the main thread: After fetches the single host object, made on first use,
// and starts this coroutine on it.
Routine wait(double seconds, std::function<void()> action)
{
    // A delay of zero or less still waits for the next frame, so the action does not run inside
    // the caller's own call.
    if (seconds > 0)
        co_await WaitForSecondsRealtime{static_cast<float>(seconds)};
    else
        co_await NextFrame{};
    action();
}

} // namespace

SdkHost* SdkHost::instance()
{
    if (!m_Instance) {
        auto* go = GameObject::Create("AdsSdkHost");
        GameObject::DontDestroyOnLoad(go);
        m_Instance = go->AddComponent<SdkHost>();
    }
    return m_Instance;
}

RoutineHandle SdkHost::After(double seconds, std::function<void()> action)
{
    return instance()->StartCoroutine(wait(seconds, std::move(action)));
}

void SdkHost::OnDestroy()
{
    // Lets the next call to instance() make a new host.
    if (m_Instance == this)
        m_Instance = nullptr;
}

} // namespace platform::sdk
