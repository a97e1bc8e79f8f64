// ScenePath: finds an object by its path in the scene, from a root object down through child
// names ("Canvas/Tabs/TabBar/1"), the way scripts and tools name what they point at.
#pragma once

#include <string_view>

namespace platform {

class GameObject;

// A segment after the first names a child; one of digits that names no child picks the child at
// that index. Where several objects share a name, an active one wins over a hidden one, so a copy
// on its way out does not shadow the one on screen. Null when the path names nothing.
GameObject* FindByScenePath(std::string_view path);

} // namespace platform
