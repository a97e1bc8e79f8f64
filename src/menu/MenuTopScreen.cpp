// MenuTopScreen: the menu's answer to what is on top: the tab that is open.
#include "menu/MenuTopScreen.h"

#include "app/SceneController.h"
#include "menu/TabsListMenu.h"
#include "platform/core/GameObject.h"
#include "platform/core/ScenePath.h"

std::string MenuTopScreen()
{
    platform::GameObject* object = platform::FindByScenePath("Canvas/Tabs");
    const TabsListMenu* tabs = object ? object->GetComponent<TabsListMenu>() : nullptr;
    if (!tabs)
        return "";
    // Until the tabs start, the one the scene change asked for is the one about to open.
    int pos = tabs->currentPos;
    if (pos < 0)
        pos = tabs->GetPosByName(SceneController::parameters().Get("tab").Value());
    return pos < static_cast<int>(tabs->tabsName.size()) ? tabs->tabsName[static_cast<size_t>(pos)] : "";
}
