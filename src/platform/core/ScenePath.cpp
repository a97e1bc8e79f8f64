// ScenePath: the walk from a root object down a path of child names or indices.
#include "platform/core/ScenePath.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <charconv>

namespace platform {

namespace {

// The first active candidate, else the first one at all.
template <typename Range, typename Matches> GameObject* pick(const Range& candidates, Matches matches)
{
    GameObject* hidden = nullptr;
    for (GameObject* g : candidates) {
        // Objects on their way out are skipped even when active, so they cannot hide a live one of
        // the same name.
        if (!g || g->IsDestroying() || !matches(*g))
            continue;
        if (g->activeInHierarchy())
            return g;
        if (!hidden)
            hidden = g;
    }
    return hidden;
}

bool readIndex(std::string_view segment, int& index)
{
    if (segment.empty())
        return false;
    const auto [end, error] = std::from_chars(segment.data(), segment.data() + segment.size(), index);
    // The whole segment has to be a number that fits an int: "12" passes, while "12a" and an
    // overflowing run of digits fail.
    return error == std::errc() && end == segment.data() + segment.size();
}

GameObject* child(const Transform& parent, std::string_view segment)
{
    std::vector<GameObject*> children;
    for (int i = 0; i < parent.childCount(); ++i)
        children.push_back(&parent.GetChild(i)->gameObject());
    // Names are tried before indices, so a child called "2" wins over the child at position 2.
    if (GameObject* named = pick(children, [&](const GameObject& g) { return g.name == segment; }))
        return named;
    int index = 0;
    if (!readIndex(segment, index) || index < 0 || index >= parent.childCount())
        return nullptr;
    // Positions count all children, including those being destroyed; if the index lands on one of
    // these the result is null, not the next sibling.
    GameObject* at = &parent.GetChild(index)->gameObject();
    return at->IsDestroying() ? nullptr : at;
}

} // namespace

GameObject* FindByScenePath(std::string_view path)
{
    size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    if (rootName.empty())
        return nullptr;
    GameObject* current = pick(World::Objects(), [&](const GameObject& g) {
        return g.transform().parent() == nullptr && g.name == rootName;
    });
    // For "Canvas/Tabs/1" the root lookup takes "Canvas", then the loop takes "Tabs" and "1". The
    // first segment that finds nothing ends the walk with null.
    while (current && slash != std::string_view::npos) {
        path = path.substr(slash + 1);
        slash = path.find('/');
        current = child(current->transform(), path.substr(0, slash));
    }
    return current;
}

} // namespace platform
