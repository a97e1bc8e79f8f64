// TopScreen: the namers by scene, asked for the scene that is open.
#include "app/TopScreen.h"

#include "platform/core/World.h"

#include <map>

namespace {

std::map<std::string, TopScreen::Namer>& namers()
{
    static std::map<std::string, TopScreen::Namer> byScene;
    return byScene;
}

} // namespace

void TopScreen::Register(const std::string& sceneName, Namer namer)
{
    namers()[sceneName] = std::move(namer);
}

std::string TopScreen::Current()
{
    const auto found = namers().find(platform::World::ActiveSceneName());
    return found != namers().end() && found->second ? found->second() : std::string();
}
