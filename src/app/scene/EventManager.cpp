// EventManager: created on first use as the persistent object "EventManager"; dispatch is synchronous.
#include "app/scene/EventManager.h"

#include "platform/core/GameObject.h"

EventManager* EventManager::instance()
{
    if (!m_Instance) {
        auto* go = platform::GameObject::Create("EventManager");
        platform::GameObject::DontDestroyOnLoad(go);
        m_Instance = go->AddComponent<EventManager>();
        m_Instance->Init();
    }
    return m_Instance;
}

void EventManager::Init()
{
    if (!eventDictionary)
        eventDictionary = std::make_unique<std::map<std::string, std::vector<Listener>>>();
}

void EventManager::OnDestroy()
{
    if (m_Instance == this)
        m_Instance = nullptr;
}

void EventManager::AddEventListener(const std::string& eventName, const Listener& listener)
{
    auto& dict = *instance()->eventDictionary;
    dict[eventName].push_back(listener);
}

void EventManager::RemoveEventListener(const std::string& eventName, const Listener& listener)
{
    // While the app shuts down the manager may already be gone; removing then creates nothing.
    if (!m_Instance)
        return;
    auto& dict = *m_Instance->eventDictionary;
    auto it = dict.find(eventName);
    if (it == dict.end())
        return;
    auto& list = it->second;
    for (auto l = list.begin(); l != list.end(); ++l)
        if (l->Matches(listener)) {
            list.erase(l);
            return;
        }
}

void EventManager::DispatchEvent(const std::string& eventName)
{
    auto& dict = *instance()->eventDictionary;
    auto it = dict.find(eventName);
    if (it == dict.end())
        return;
    // A listener may add or remove listeners; call the ones registered when the event was raised.
    const std::vector<Listener> snapshot = it->second;
    for (const Listener& l : snapshot)
        if (l.call)
            l.call();
}
