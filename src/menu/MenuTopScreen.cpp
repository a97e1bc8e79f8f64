// MenuTopScreen: the menu's answer to what is on top: the audio offset calibration, the song ranking
// screen, else the tab that is open.
#include "menu/MenuTopScreen.h"

#include "app/scene/SceneController.h"
#include "menu/TabsListMenu.h"
#include "menu/UIBoxCalibration.h"
#include "menu/UIListRank.h"
#include "platform/core/GameObject.h"
#include "platform/core/ScenePath.h"

std::string MenuTopScreen()
{
    // The calibration and the song ranking screen cover the tabs while they are open.
    if (UIBoxCalibration::IsShowing())
        return "calibration";
    if (platform::GameObject* rank = platform::FindByScenePath("Canvas/UIListRank"))
        if (const UIListRank* screen = rank->GetComponent<UIListRank>(); screen && screen->isShowing())
            return "list_rank";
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
