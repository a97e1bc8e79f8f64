// The menu's tabs: the tab the scene change names, the cross-fade between pages, the tints of the
// tab buttons, and the delayed fade-in of the opening tab.
#include "MenuFixture.h"

#include "menu/TabsListMenu.h"
#include "platform/ui/Image.h"

#include <vector>

using namespace platform;

namespace {

const Color kIdle(1, 1, 1, 100 / 255.0f);
const Color kSelected(1, 246 / 255.0f, 6 / 255.0f, 100 / 255.0f);
const char* const kPages[] = {"songs", "adventure", "leaderboard", "settings"};

class TabsListMenuTest : public MenuFixture {
protected:
    TabsListMenu* tabs() { return find("Tabs")->GetComponent<TabsListMenu>(); }
    GameObject* page(int i) { return find(std::string("Tabs/TabContent/") + kPages[i]); }
    GameObject* button(int i) { return find("Tabs/TabBar/" + std::to_string(i)); }
    Color tintOf(int i) { return button(i)->GetComponent<Image>()->color; }

    // Only page `shown` is active, and only its button wears the chosen tint.
    void expectOnly(int shown)
    {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(kPages[i]);
            EXPECT_EQ(page(i)->activeSelf(), i == shown);
            EXPECT_EQ(tintOf(i), i == shown ? kSelected : kIdle);
        }
    }
};

} // namespace

TEST_F(TabsListMenuTest, PositionByName)
{
    openMenu();
    struct Case {
        const char* name;
        int expected;
    };
    for (const Case& c : std::vector<Case>{{"songs", 0},
                                           {"adventure", 1},
                                           {"leaderboard", 2},
                                           {"settings", 3},
                                           {"", 0},
                                           {"ranking", 0},
                                           {"Leaderboard", 0},
                                           {"settings ", 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tabs()->GetPosByName(c.name), c.expected);
    }
}

TEST_F(TabsListMenuTest, TheMenuOpensOnTheNamedTabAfter100Ms)
{
    struct Case {
        const char* tab; // none: the menu opened without parameters
        int expected;
    };
    for (const Case& c : std::vector<Case>{{"leaderboard", 2}, {"adventure", 1}, {"shop", 0}, {nullptr, 0}}) {
        SCOPED_TRACE(c.tab ? c.tab : "no parameters");
        JSONNode parameters;
        if (c.tab) {
            parameters = JSONNode::NewObject();
            parameters["tab"] = c.tab;
        }
        openMenu(parameters);
        EXPECT_EQ(tabs()->currentPos, c.expected);
        expectOnly(c.expected);
        // The page is there at once but stays clear until the delay is over.
        stepSeconds(0.08);
        EXPECT_EQ(alphaOf(page(c.expected)), 0);
        stepSeconds(0.02 + 0.15);
        EXPECT_NEAR(alphaOf(page(c.expected)), 0.5f, 0.1f);
        stepSeconds(0.2);
        EXPECT_EQ(alphaOf(page(c.expected)), 1);
        for (int i = 0; i < 4; ++i)
            if (i != c.expected)
                EXPECT_EQ(alphaOf(page(i)), 0) << kPages[i];
        World::Clear();
        Routines::Clear();
    }
}

TEST_F(TabsListMenuTest, TheTabBarReadsAsAScriptPath)
{
    openMenu();
    stepSeconds(0.5);
    tap(find("Tabs/TabBar/1"));
    EXPECT_EQ(tabs()->currentPos, 1);
    EXPECT_EQ(tabs()->tabsName[static_cast<size_t>(tabs()->currentPos)], "adventure");
}

TEST_F(TabsListMenuTest, SelectingTheCurrentTabDoesNothing)
{
    openMenu();
    stepSeconds(0.5);
    ASSERT_EQ(alphaOf(page(0)), 1);
    tap(button(0));
    EXPECT_EQ(tabs()->currentPos, 0);
    expectOnly(0);
    stepSeconds(0.2);
    EXPECT_EQ(alphaOf(page(0)), 1); // no fade-out, no fade-in from zero
}

TEST_F(TabsListMenuTest, SelectingAnotherTabHidesEveryPageAtOnceAndFadesTheNewOneIn)
{
    openMenu();
    stepSeconds(0.5);
    tap(button(2));
    EXPECT_EQ(tabs()->currentPos, 2);
    expectOnly(2);
    EXPECT_LT(alphaOf(page(2)), 0.1f);
    stepSeconds(0.15);
    EXPECT_NEAR(alphaOf(page(2)), 0.5f, 0.08f);
    stepSeconds(0.15 + kFrame);
    EXPECT_EQ(alphaOf(page(2)), 1);
    // The page left behind faded out while hidden, so it fades in from clear when chosen again.
    EXPECT_EQ(alphaOf(page(0)), 0);
    tap(button(0));
    expectOnly(0);
    EXPECT_LT(alphaOf(page(0)), 0.1f);
}

TEST_F(TabsListMenuTest, ChoosingATabBeforeTheOpeningFadeCancelsIt)
{
    JSONNode parameters = JSONNode::NewObject();
    parameters["tab"] = "settings";
    openMenu(parameters);
    tap(button(1)); // within the first 100 ms
    stepSeconds(0.5);
    expectOnly(1);
    EXPECT_EQ(alphaOf(page(1)), 1);
    EXPECT_EQ(alphaOf(page(3)), 0); // the pending fade-in of "settings" never ran
}
