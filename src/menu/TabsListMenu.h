// TabsListMenu: the menu's four tabs. The tab bar's buttons and the content's pages share their
// order; choosing a tab hides every page at once and fades the chosen one in, and the menu opens on
// the tab that the scene change asked for.
#pragma once

#include "Library/TimerId.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Transform;
}

class TabsListMenu : public platform::Behaviour {
public:
    platform::Ref<platform::GameObject> TabBar;     // its children are the tab buttons, in tab order
    platform::Ref<platform::GameObject> TabContent; // its children are the pages, in the same order
    std::shared_ptr<Library::TimerId> timerId;      // the pending delayed fade-in
    int currentPos = -1;
    std::vector<std::string> tabsName{"songs", "adventure", "leaderboard", "settings"};

    // time in seconds, delay in milliseconds.
    void SetPos(int pos, float time = 0, double delay = 0);
    // The index of name in tabsName; 0 when it is empty or not a tab.
    int GetPosByName(const std::string& name) const;

    // Builds "Tabs" over the canvas: the tab bar along the bottom (an icon and a label a tab) and an
    // empty page a tab, named as the tab, between the header and the bar; the scene fills the pages.
    static TabsListMenu* Create(platform::Transform* canvas);

    void Start() override;
};
