// The song list stand-in: one row per catalogue record; a tap on a row plays that song.
#include "app/Global.h"
#include "app/SceneController.h"
#include "game/GameManager.h"
#include "menu/MenuScene.h"
#include "platform/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

JSONNode catalogue(std::initializer_list<std::pair<const char*, const char*>> songs)
{
    JSONNode root = JSONNode::NewObject();
    for (const auto& [id, name] : songs) {
        JSONNode record = JSONNode::NewObject();
        record["IdMusic"] = id;
        record["Name"] = name;
        record["Songer"] = "Tambrel Studio";
        root["data"].Add(record);
    }
    return root;
}

class MenuSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Global::dataLoadSongs = catalogue({ { "1", "Morning Lanterns" }, { "2", "Copper Road" } });
        Global::dataLoadSongsAdventure = JSONNode::NewObject();
        SceneController::RegisterScene("Menu", BuildMenuScene);
        World::RegisterScene("GamePlay", [] { GameObject::Create("gameplay-root"); });
        World::LoadSceneNow("Menu");
        App::Step(1.0 / 60.0);
    }
    void TearDown() override { World::Clear(); }

    void tap(Vector2 screen)
    {
        Input::QueuePointer(0, screen, true);
        App::Step(1.0 / 60.0);
        Input::QueuePointer(0, screen, false);
        App::Step(1.0 / 60.0);
        App::Step(1.0 / 60.0);
    }
};

} // namespace

TEST_F(MenuSceneTest, ListsEveryCatalogueSong)
{
    EXPECT_NE(GameObject::Find("Row0"), nullptr);
    EXPECT_NE(GameObject::Find("Row1"), nullptr);
    EXPECT_EQ(GameObject::Find("Row2"), nullptr);
}

TEST_F(MenuSceneTest, TappingARowPlaysItsSong)
{
    GameObject* row = GameObject::Find("Row1");
    ASSERT_NE(row, nullptr);
    const auto corners = RectTransform::Of(*row)->GetWorldCorners();
    const Vector2 centre { (corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2 };
    tap(centre);
    EXPECT_EQ(World::ActiveSceneName(), "GamePlay");
    EXPECT_EQ(GameManager::dataSong["IdMusic"].Value(), "2");
    EXPECT_EQ(GameManager::dataSong["Name"].Value(), "Copper Road");
}
