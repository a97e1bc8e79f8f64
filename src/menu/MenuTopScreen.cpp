// MenuTopScreen: the menu's answer to what is on top.
#include "menu/MenuTopScreen.h"

std::string MenuTopScreen()
{
    // FIXME: the menu is one plain song list until the tabbed menu lands; then this names the tab
    // that the TabsListMenu on "Canvas/Tabs" has open (tabsName[currentPos]).
    return "songs";
}
