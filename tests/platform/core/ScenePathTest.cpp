// ScenePath: objects named from a root down through child names or indices, active copies first.
#include "platform/core/ScenePath.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Canvas
//   0 Header
//   1 Tabs (hidden; a copy being replaced)
//   2 Tabs
//       TabBar: Tab0, Tab1, "1", Tab3 (a child literally named "1" at index 2)
class ScenePathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas = GameObject::Create("Canvas");
        GameObject::Create("Header", &canvas->transform());
        tabs = GameObject::Create("Tabs", &canvas->transform());
        bar = GameObject::Create("TabBar", &tabs->transform());
        for (const char* name : {"Tab0", "Tab1", "1", "Tab3"})
            GameObject::Create(name, &bar->transform());
        hiddenTabs = GameObject::Create("Tabs", &canvas->transform());
        hiddenTabs->SetActive(false);
        hiddenTabs->transform().SetSiblingIndex(1); // before the shown one
    }
    void TearDown() override { World::Clear(); }

    GameObject* canvas = nullptr;
    GameObject* tabs = nullptr;
    GameObject* bar = nullptr;
    GameObject* hiddenTabs = nullptr;
};

} // namespace

TEST_F(ScenePathTest, NamesAndIndicesLeadDownFromARoot)
{
    struct Case {
        std::string path;
        std::string expected; // the name found; empty for none
    };
    for (const Case& c : std::vector<Case>{
             {"Canvas", "Canvas"},
             {"Canvas/Header", "Header"},
             {"Canvas/Tabs/TabBar/Tab3", "Tab3"},
             {"Canvas/Tabs/TabBar/0", "Tab0"},
             {"Canvas/Tabs/TabBar/3", "Tab3"},
             {"Canvas/Tabs/TabBar/1", "1"}, // a child's name wins over an index
             {"Canvas/2/TabBar/Tab1", "Tab1"},
             {"Canvas/Tabs/TabBar/4", ""},
             {"Canvas/Tabs/TabBar/-1", ""},
             {"Canvas/Tabs/Nowhere", ""},
             {"Header", ""}, // not a root
             {"Canvas//Header", ""},
             {"Canvas/Header/", ""},
             {"", ""},
         }) {
        GameObject* found = FindByScenePath(c.path);
        EXPECT_EQ(found ? found->name : std::string(), c.expected) << c.path;
    }
}

TEST_F(ScenePathTest, AnActiveObjectWinsOverAHiddenOneOfTheSameName)
{
    EXPECT_EQ(FindByScenePath("Canvas/Tabs"), tabs);
    tabs->SetActive(false);
    // With both hidden the first in order is named, so a caller can tell hidden from missing.
    EXPECT_EQ(FindByScenePath("Canvas/Tabs"), hiddenTabs);

    GameObject* secondRoot = GameObject::Create("Canvas");
    canvas->SetActive(false);
    EXPECT_EQ(FindByScenePath("Canvas"), secondRoot);
}

TEST_F(ScenePathTest, ObjectsOnTheirWayOutAreNotFound)
{
    GameObject::Destroy(tabs);
    EXPECT_EQ(FindByScenePath("Canvas/Tabs"), hiddenTabs);
    EXPECT_EQ(FindByScenePath("Canvas/Tabs/TabBar"), nullptr);
}
