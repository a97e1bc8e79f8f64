// The menu scene as a player meets it: the song list on the "songs" tab, playable through the frame
// around it, the adventure map, the labelled tab bar with the leaderboard and settings pages, and the shell's
// overlays.
#include "MenuFixture.h"

#include "app/dialogs/UIAlert.h"
#include "app/dialogs/UIBoxLoading.h"
#include "game/run/GameManager.h"
#include "menu/AdventureTableView.h"
#include "menu/LeaderboardMenuTableView.h"
#include "menu/MenuWidgets.h"
#include "menu/SongsTableView.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

using namespace platform;

namespace {

class MenuSceneTest : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        openMenu();
        stepSeconds(0.5);
    }
};

} // namespace

TEST_F(MenuSceneTest, TheSongsTabListsTheCatalogue)
{
    GameObject* list = find("Tabs/TabContent/songs/SongsTableView");
    ASSERT_NE(list, nullptr);
    auto* screen = list->GetComponent<SongsTableView>();
    ASSERT_NE(screen, nullptr);
    std::vector<std::string> ids;
    for (int i = 0; i < screen->tableView->GetNumRows(); ++i)
        ids.push_back(screen->tableView->GetRow(i)->id);
    EXPECT_EQ(ids, (std::vector<std::string>{"row_first", "1", "2", "row_last"}));
}

TEST_F(MenuSceneTest, TappingTheFocusedSongBetweenHeaderAndTabBarPlaysIt)
{
    // The focus line lies 270 below the top of the page, which starts under the header.
    const Vector2 focus{360, 1280 - (MenuWidgets::kHeaderHeight + 270)};
    Input::QueuePointer(0, focus, true);
    step();
    Input::QueuePointer(0, focus, false);
    step(2);
    EXPECT_EQ(World::ActiveSceneName(), "GamePlay");
    EXPECT_EQ(GameManager::dataSong["IdMusic"].Value(), "1");
    EXPECT_EQ(GameManager::dataSong["Name"].Value(), "Morning Lanterns");
}

TEST_F(MenuSceneTest, TheAdventureTabHoldsTheMap)
{
    tap(find("Tabs/TabBar/1"));
    stepSeconds(0.4);
    GameObject* map = find("Tabs/TabContent/adventure/AdventureTableView");
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->activeInHierarchy());
    EXPECT_NE(map->GetComponent<AdventureTableView>(), nullptr);
}

TEST_F(MenuSceneTest, EveryTabIsLabelledAndHoldsItsScreen)
{
    const char* labels[] = {"Songs", "Adventure", "Ranking", "Settings"};
    for (int i = 0; i < 4; ++i) {
        GameObject* label = find("Tabs/TabBar/" + std::to_string(i) + "/Label");
        ASSERT_NE(label, nullptr) << i;
        EXPECT_EQ(label->GetComponent<Text>()->text, labels[i]);
    }
    EXPECT_NE(find("Tabs/TabContent/settings/SettingsTableView"), nullptr);
    GameObject* top = find("Tabs/TabContent/leaderboard/ListArea/LeaderboardMenuTableView");
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top->GetComponent<LeaderboardMenuTableView>(), nullptr);
    EXPECT_EQ(find("Tabs/TabContent/leaderboard/TextTopPlayers")->GetComponent<Text>()->text, "Top players");
}

TEST_F(MenuSceneTest, TheAlertAndTheWaitingBoxSitOverTheMenu)
{
    ASSERT_NE(UIAlert::Instance, nullptr);
    ASSERT_NE(UIBoxLoading::Instance, nullptr);
    EXPECT_FALSE(UIAlert::IsShowing());
    EXPECT_FALSE(UIBoxLoading::IsShowing());
    // Drawn last, so they cover the header and the tabs.
    for (const char* overlay : {"UIAlert", "UIBoxLoading"}) {
        ASSERT_NE(find(overlay), nullptr) << overlay;
        EXPECT_GT(find(overlay)->transform().GetSiblingIndex(),
                  find("Header")->transform().GetSiblingIndex());
        EXPECT_GT(find(overlay)->transform().GetSiblingIndex(), find("Tabs")->transform().GetSiblingIndex());
    }
}
