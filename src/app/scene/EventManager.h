// EventManager: the bus of named events without arguments ("backPressed", "login", "logout",
// "updateDiamonds", "changeLanguage"), a persistent singleton. Listeners are bound to an object and
// a method, so a freshly made listener for the same pair removes the registered one.
#pragma once

#include "platform/core/Component.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

class EventManager : public platform::Behaviour {
public:
    struct Listener {
        const void* object = nullptr;
        std::string method; // the member pointer's bytes and type: identifies object + method
        std::function<void()> call;

        template <typename T>
        static Listener Bind(T* target, void (T::*fn)())
        {
            Listener l;
            l.object = target;
            l.method.assign(reinterpret_cast<const char*>(&fn), sizeof(fn));
            l.method += typeid(T).name();
            l.call = [target, fn] { (target->*fn)(); };
            return l;
        }
        bool Matches(const Listener& other) const { return object == other.object && method == other.method; }
    };

    static EventManager* instance();
    static void AddEventListener(const std::string& eventName, const Listener& listener);
    static void RemoveEventListener(const std::string& eventName, const Listener& listener);
    static void DispatchEvent(const std::string& eventName);

    void Init();
    void OnDestroy() override;

    std::unique_ptr<std::map<std::string, std::vector<Listener>>> eventDictionary;

private:
    static inline EventManager* m_Instance = nullptr;
};
