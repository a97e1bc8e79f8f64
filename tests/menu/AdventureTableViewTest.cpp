// The adventure tab: packs of ten from the bottom up, hidden slots and the sign in the last pack, the
// highlight on the current level, the looks of cleared, current and ahead levels, and a level press
// opening the run.
#include "menu/AdventureTableView.h"
#include "app/progress/LevelDataAdventure.h"
#include "app/scene/SceneController.h"
#include "app/store/Global.h"
#include "app/store/Stored.h"
#include "game/fx/EffectLevelUnlock.h"
#include "game/run/GameManager.h"
#include "platform/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace platform;

namespace {

// Feeds the adventure tab generated catalogues and checks the rows, slots and styles it builds
// from them. The catalogue and any saved progress must be in place before open(), which creates
// the screen and steps two frames. Rows count from the top while levels climb from the bottom, so
// the last row is the first pack, pack(1) is the highest one, and row 0 is an extra row with its
// own id. Song ids are 100 plus the level number, so "103" is level 3.
JSONNode adventure(int levels)
{
    JSONNode root = JSONNode::NewObject();
    root["isLoad"] = true;
    for (int i = 1; i <= levels; ++i) {
        JSONNode record = JSONNode::NewObject();
        record["IdMusic"] = std::to_string(100 + i);
        record["Name"] = "Level song " + std::to_string(i);
        root["data"].Add(record);
    }
    return root;
}

class AdventureTableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test programs running side by side out of each other's
        // folder.
        data = std::filesystem::temp_directory_path() / ("tambrel-adventure-" + std::to_string(getpid()));
        std::filesystem::remove_all(data);
        // The path is set before the two loads below, so they start from an empty folder and no
        // progress from an earlier test carries over.
        Device::SetDataPath(data.string());
        Log::SetQuiet(true);
        Stored::Load();
        LevelDataAdventure::Load();
    }
    void TearDown() override
    {
        // The world and the routines are shared by the whole process, so whatever stayed in them
        // would reach the next test.
        World::Clear();
        Routines::Clear();
        std::filesystem::remove_all(data);
    }
    void open()
    {
        GameObject* canvas = GameObject::Create("Canvas");
        RectTransform::Of(*canvas);
        canvas->AddComponent<Canvas>();
        GameObject* page = GameObject::Create("Page", &canvas->transform());
        RectTransform::Of(*page)->Place({0.5f, 1}, {0.5f, 1}, {0, -140}, {720, 960});
        screen = AdventureTableView::Create(&page->transform());
        App::Step(1.0 / 60.0);
        App::Step(1.0 / 60.0);
    }
    // The pack copy inside row `index`, made visible by rendering it.
    GameObject* pack(int index)
    {
        screen->tableView->RenderRow(index, true);
        // The pack is the first child of the row's view. With 20 levels, pack(2) holds levels 1-10
        // and pack(1) levels 11-20.
        return &screen->tableView->GetRow(index)->_view->transform().GetChild(0)->gameObject();
    }
    // Gives null when nothing lies at the path, so a part that may be absent needs a check before
    // it is used.
    static GameObject* at(GameObject* root, const std::string& path)
    {
        Transform* t = root->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }

    std::filesystem::path data;
    AdventureTableView* screen = nullptr;
};

} // namespace

TEST_F(AdventureTableViewTest, TwentyFiveLevelsMakeThreePacksFromTheBottomUp)
{
    Global::dataLoadSongsAdventure = adventure(25);
    open();
    // 25 levels fill packs of 10, 10 and 5, and the extra top row makes four.
    ASSERT_EQ(screen->tableView->GetNumRows(), 4);
    EXPECT_EQ(screen->tableView->GetRow(0)->id, "row_last");
    // Row 3 (the bottom) holds levels 1-10, row 1 levels 21-25.
    EXPECT_EQ(screen->tableView->GetRow(3)->data.Get("list_data").At(0).Get("LevelAdventure").AsInt(), 1);
    JSONNode third = screen->tableView->GetRow(1)->data.Get("list_data");
    EXPECT_EQ(third.Count(), 5);
    // At() counts from 0 and Pack from 1 at the bottom: the fifth record of the third pack is
    // level 25, the last of all.
    EXPECT_EQ(third.At(4).Get("Pack").AsInt(), 3);
    EXPECT_TRUE(third.At(4).Get("isLevelLast").AsBool());
    EXPECT_TRUE(third.At(0).Get("isAdventure").AsBool());
    // The list opens at its bottom: the first pack.
    EXPECT_FLOAT_EQ(screen->tableView->GetContentPosition(), screen->tableView->_scrollHeight - 960);

    GameObject* top = pack(1);
    // Levels 21-25 take slots 1-5, which leaves these five slots of the pack empty.
    for (int slot = 6; slot <= 10; ++slot)
        EXPECT_FALSE(at(top, "Level" + std::to_string(slot))->activeSelf()) << slot;
    // Slot 5 is level 25 with no level after it, so its road is hidden while slot 4 keeps its own.
    EXPECT_FALSE(at(top, "Level5/Road")->activeSelf());
    EXPECT_TRUE(at(top, "Level4/Road")->activeSelf());
    GameObject* sign = at(top, "ComingSoon");
    ASSERT_NE(sign, nullptr);
    EXPECT_FLOAT_EQ(RectTransform::Of(*sign)->anchoredPosition().y,
                    RectTransform::Of(*at(top, "Level5"))->anchoredPosition().y + 150);
}

TEST_F(AdventureTableViewTest, TheCurrentLevelGlowsTheOthersShowStarsAndEveryLevelPlays)
{
    Global::dataLoadSongsAdventure = adventure(20);
    LevelDataAdventure::setScoreStar("102", 2, 40);
    open();
    GameObject* first = pack(2);
    // No unlocked level was saved, so level 1 is the current one; the stars given to level 2 do
    // not move the highlight.
    EXPECT_NE(at(first, "Level1/Bg/GroupEffect")->GetComponentInChildren<EffectLevelUnlock>(), nullptr);
    EXPECT_FALSE(at(first, "Level1/Bg/Stars")->activeSelf());
    EXPECT_TRUE(at(first, "Level2/Bg/Stars")->activeSelf());
    EXPECT_EQ(at(first, "Level2/Bg/Text")->GetComponent<Text>()->text, "2");
    // Two full packs: nothing hidden, the sign over level 20.
    GameObject* second = pack(1);
    EXPECT_TRUE(at(second, "Level10")->activeSelf());
    EXPECT_NE(at(second, "ComingSoon"), nullptr);

    // A scene of one object is registered under the name the press opens, so the change of scene
    // can be checked without building a run.
    World::RegisterScene("GamePlay", [] { GameObject::Create("gameplay-root"); });
    at(first, "Level3/Bg")->GetComponent<Button>()->onClick.Invoke();
    App::Step(1.0 / 60.0);
    EXPECT_EQ(World::ActiveSceneName(), "GamePlay");
    EXPECT_EQ(GameManager::dataSong["IdMusic"].Value(), "103");
    EXPECT_TRUE(GameManager::dataSong["isAdventure"].AsBool());
}

TEST_F(AdventureTableViewTest, ClearedCurrentAndAheadLevelsEachHaveTheirOwnLook)
{
    using Look = AdventureTableView::LevelLook;
    Global::dataLoadSongsAdventure = adventure(20);
    for (const char* id : {"101", "102", "103"})
        LevelDataAdventure::setScoreStar(id, 2, 900);
    // Played and failed: not cleared, so still ahead.
    LevelDataAdventure::setIsPlay("106");
    // This saved number makes level 4 the current one, and it has to be stored before open()
    // builds the rows.
    Stored::SaveDataApp("LevelUnlockAdventure", 4);
    open();
    GameObject* first = pack(2);

    // The cases take the edges of each look: 1 and 3 are the first and last cleared levels, 5
    // follows the current one, 6 was played without a score, and 10 ends the pack.
    const struct {
        int level;
        Look look;
    } cases[] = {{1, Look::Played}, {3, Look::Played}, {4, Look::Current},
                 {5, Look::Ahead},  {6, Look::Ahead},  {10, Look::Ahead}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const std::string slot = "Level" + std::to_string(c.level);
        // The expected colours come from the screen's own style table, so these checks show that
        // the right style was picked, not that the styles differ; the loops at the end see to
        // that.
        const AdventureTableView::LevelStyle& style = AdventureTableView::StyleOf(c.look);
        GameObject* bg = at(first, slot + "/Bg");
        EXPECT_EQ(bg->GetComponent<Image>()->color, style.rim);
        EXPECT_EQ(at(first, slot + "/Bg/Face")->GetComponent<Image>()->color, style.face);
        EXPECT_EQ(at(first, slot + "/Bg/Text")->GetComponent<Text>()->color, style.ink);
        // The number sits in the middle of a button without stars, above the stars of the others.
        const bool starred = at(first, slot + "/Bg/Stars")->activeSelf();
        // Ahead levels show their stars too; the current level alone hides them.
        EXPECT_EQ(starred, c.look != Look::Current);
        const float numberY = RectTransform::Of(*at(first, slot + "/Bg/Text"))->anchoredPosition().y;
        // A number above the stars has a positive y; without stars it is at 0 or lower.
        EXPECT_EQ(numberY > 0, starred);
        EXPECT_FLOAT_EQ(bg->transform().localScale.x, style.scale);
        const bool glows =
            at(first, slot + "/Bg/GroupEffect")->GetComponentInChildren<EffectLevelUnlock>() != nullptr;
        EXPECT_EQ(glows, c.look == Look::Current);
        // Nothing on the map is locked: every level, ahead ones too, takes a press.
        EXPECT_TRUE(bg->GetComponent<Button>()->IsInteractable());
    }
    // The looks differ from one another where the eye sees them: the face and the rim.
    const Look looks[] = {Look::Played, Look::Current, Look::Ahead};
    // Both orders of each pair are compared. The ink and the scale are left out, so two looks may
    // share those.
    for (Look a : looks)
        for (Look b : looks)
            if (a != b) {
                EXPECT_NE(AdventureTableView::StyleOf(a).face, AdventureTableView::StyleOf(b).face);
                EXPECT_NE(AdventureTableView::StyleOf(a).rim, AdventureTableView::StyleOf(b).rim);
            }
}

TEST_F(AdventureTableViewTest, TheHighlightRingsPassUnderTheFaceThatCarriesTheNumber)
{
    // Ten levels make a single full pack, so level 1 is in pack(1) here and not in pack(2).
    Global::dataLoadSongsAdventure = adventure(10);
    open();
    Transform* bg = &at(pack(1), "Level1/Bg")->transform();
    // Later siblings are drawn over earlier ones, so the order has to be rings, face, number; a
    // face placed before the rings would let them cover it.
    const int effect = bg->Find("GroupEffect")->GetSiblingIndex();
    const int face = bg->Find("Face")->GetSiblingIndex();
    const int number = bg->Find("Text")->GetSiblingIndex();
    EXPECT_LT(effect, face);
    EXPECT_LT(face, number);
    // The order above means something only if the rings really hang under GroupEffect, as they do
    // on the current level.
    EXPECT_NE(bg->Find("GroupEffect")->gameObject().GetComponentInChildren<EffectLevelUnlock>(), nullptr);
}
