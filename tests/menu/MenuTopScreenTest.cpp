// The menu's top screen: the tab that is open, and before the tabs start the one the scene change
// asked for; the song ranking screen while it is open.
#include "MenuFixture.h"

#include "menu/MenuTopScreen.h"
#include "menu/TabsListMenu.h"
#include "menu/UIListRank.h"

using namespace platform;

namespace {
class MenuTopScreenTest : public MenuFixture {};
} // namespace

TEST_F(MenuTopScreenTest, TheTopScreenIsTheOpenTab)
{
    JSONNode params = JSONNode::NewObject();
    params.Set("tab", JSONNode("adventure"));
    SceneController::GotoScene("Menu", params);
    step(); // loaded; the tabs have not started
    ASSERT_LT(find("Tabs")->GetComponent<TabsListMenu>()->currentPos, 0);
    EXPECT_EQ(MenuTopScreen(), "adventure");
    step();
    EXPECT_EQ(MenuTopScreen(), "adventure");

    find("Tabs")->GetComponent<TabsListMenu>()->SetPos(3);
    EXPECT_EQ(MenuTopScreen(), "settings");
    tap(find("Tabs/TabBar/2"));
    EXPECT_EQ(MenuTopScreen(), "leaderboard");
    // The song ranking screen opened from the top list covers the tab until it closes.
    UIListRank* rank = find("UIListRank")->GetComponent<UIListRank>();
    rank->Show();
    EXPECT_EQ(MenuTopScreen(), "list_rank");
    rank->onCloseListRank();
    EXPECT_EQ(MenuTopScreen(), "leaderboard");

    // Opened with no tab named, as from the loading scene: the first tab.
    openMenu();
    EXPECT_EQ(MenuTopScreen(), "songs");
}

TEST_F(MenuTopScreenTest, ASceneWithoutTheTabsNamesNoTab)
{
    World::LoadSceneNow("GamePlay");
    EXPECT_EQ(MenuTopScreen(), "");
}
