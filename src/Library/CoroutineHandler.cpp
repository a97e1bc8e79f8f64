// CoroutineHandler: made on first use as the persistent object "CoroutineHandler".
#include "Library/CoroutineHandler.h"

#include "platform/core/GameObject.h"

namespace Library {

CoroutineHandler* CoroutineHandler::instance()
{
    if (!m_Instance) {
        auto* go = platform::GameObject::Create("CoroutineHandler");
        platform::GameObject::DontDestroyOnLoad(go);
        m_Instance = go->AddComponent<CoroutineHandler>();
    }
    return m_Instance;
}

platform::RoutineHandle CoroutineHandler::StartStaticCoroutine(platform::Routine routine)
{
    return instance()->StartCoroutine(std::move(routine));
}

void CoroutineHandler::StopStaticCoroutine(platform::RoutineHandle handle)
{
    if (m_Instance)
        m_Instance->StopCoroutine(handle);
}

void CoroutineHandler::OnDisable()
{
    // The runner is only disabled when the app shuts down; a later call makes a new one.
    if (m_Instance == this)
        m_Instance = nullptr;
    platform::GameObject::Destroy(&gameObject());
}

void CoroutineHandler::OnDestroy()
{
    if (m_Instance == this)
        m_Instance = nullptr;
}

} // namespace Library
