// TopScreen: an open alert covers every scene; below it the open scene's namer answers.
#include "app/scene/TopScreen.h"

#include "app/dialogs/UIAlert.h"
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
    if (UIAlert::IsShowing())
        return "alert";
    const auto found = namers().find(platform::World::ActiveSceneName());
    return found != namers().end() && found->second ? found->second() : std::string();
}
