// UIEvent: the listener list of a control's notification (onClick, onValueChanged, ...).
// Listeners run in the order they were added; a listener may add or remove listeners safely.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace platform {

template <typename... Args> class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    void AddListener(Listener f) { listeners.push_back(std::move(f)); }
    void RemoveAllListeners() { listeners.clear(); }
    void Invoke(Args... args) const
    {
        std::vector<Listener> copy = listeners;
        for (auto& f : copy)
            if (f)
                f(args...);
    }
    size_t GetListenerCount() const { return listeners.size(); }

    std::vector<Listener> listeners;
};

} // namespace platform
