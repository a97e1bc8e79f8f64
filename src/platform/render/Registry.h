// Registry: the live instances of one component type in creation order, so the draw-list build
// and the audio update walk their own short lists instead of every object of the scene.
#pragma once

#include <algorithm>
#include <vector>

namespace platform {

template <typename T> class Registry {
public:
    static std::vector<T*>& items()
    {
        static std::vector<T*> list;
        return list;
    }
    static void add(T* item) { items().push_back(item); }
    static void remove(T* item)
    {
        auto& list = items();
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }
};

} // namespace platform
