// The song list stand-in on the "songs" tab: one row per catalogue record; a tap on a row plays that
// song. And the frame around it: the header, the tab bar and the shell's alert and waiting box.
#include "MenuFixture.h"

#include "app/UIAlert.h"
#include "app/UIBoxLoading.h"
#include "game/GameManager.h"
#include "platform/ui/Text.h"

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

TEST_F(MenuSceneTest, ListsEveryCatalogueSong)
{
    EXPECT_NE(find("Tabs/TabContent/songs/Viewport/Content/Row0"), nullptr);
    EXPECT_NE(find("Tabs/TabContent/songs/Viewport/Content/Row1"), nullptr);
    EXPECT_EQ(find("Tabs/TabContent/songs/Viewport/Content/Row2"), nullptr);
}

TEST_F(MenuSceneTest, TappingARowPlaysItsSong)
{
    tap(find("Tabs/TabContent/songs/Viewport/Content/Row1"));
    step();
    EXPECT_EQ(World::ActiveSceneName(), "GamePlay");
    EXPECT_EQ(GameManager::dataSong["IdMusic"].Value(), "2");
    EXPECT_EQ(GameManager::dataSong["Name"].Value(), "Copper Road");
}

TEST_F(MenuSceneTest, EveryTabIsLabelledAndTheLaterTabsAreComingSoon)
{
    const char* labels[] = {"Songs", "Adventure", "Ranking", "Settings"};
    for (int i = 0; i < 4; ++i) {
        GameObject* label = find("Tabs/TabBar/" + std::to_string(i) + "/Label");
        ASSERT_NE(label, nullptr) << i;
        EXPECT_EQ(label->GetComponent<Text>()->text, labels[i]);
    }
    for (const char* page : {"adventure", "leaderboard", "settings"}) {
        GameObject* text = find(std::string("Tabs/TabContent/") + page + "/TextComingSoon");
        ASSERT_NE(text, nullptr) << page;
        EXPECT_EQ(text->GetComponent<Text>()->text, "Coming soon");
    }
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
