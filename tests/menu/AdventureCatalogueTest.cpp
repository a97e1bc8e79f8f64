// The adventure tab against the game's server: a load that stops at a catalogue the server already
// confirmed cancels the request still running and leaves nothing counted as loading.
#include "Library/webservice/WebServiceFixture.h"

#include "app/progress/LevelDataAdventure.h"
#include "app/store/Global.h"
#include "app/store/Stored.h"
#include "menu/AdventureTableView.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace webservice_test;

namespace {

// Holds the server's answer behind a gate so that the catalogue can become confirmed while the
// tab's first request is still waiting. The fixture seeds a one-song catalogue with isLoad false,
// and opening the tab then sends that request. The test sets isLoad by hand, calls the load again
// and opens the gate last, so the late answer meets a load that has already ended.
class AdventureCatalogueTest : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        Stored::Load();
        LevelDataAdventure::Load();
        Global::dataLoadSongsAdventure = JSONNode::Parse(
            R"({"isLoad":false,"date":"2025-06-01","data":[{"IdMusic":"101","Name":"One"}]})");
    }
    void TearDown() override
    {
        World::Clear();
        Routines::Clear();
        WebServiceFixture::TearDown();
    }
    AdventureTableView* open()
    {
        GameObject* canvas = GameObject::Create("Canvas");
        RectTransform::Of(*canvas);
        canvas->AddComponent<Canvas>();
        GameObject* page = GameObject::Create("Page", &canvas->transform());
        RectTransform::Of(*page)->Place({0.5f, 1}, {0.5f, 1}, {0, -140}, {720, 960});
        AdventureTableView* screen = AdventureTableView::Create(&page->transform());
        Frame(0);
        return screen;
    }
};

} // namespace

TEST_F(AdventureCatalogueTest, ALoadThatStopsAtTheConfirmedCatalogueLeavesNothingLoading)
{
    InitServers();
    Gate& gate = api.NewGate();
    // The reply repeats the seeded date and carries no songs; it waits until gate.open() below.
    api.reply("sv2", {200, R"({"date":"2025-06-01"})", &gate});
    AdventureTableView* screen = open();
    ASSERT_TRUE(RunUntil([&] { return api.HitCount("sv2") == 1; }));
    EXPECT_TRUE(screen->isLoading);
    Global::dataLoadSongsAdventure.Set("isLoad", JSONNode(true));
    // With isLoad now true the second call returns false and clears isLoading at once, although
    // the first answer is still held back.
    EXPECT_FALSE(screen->loadDataFromServer());
    EXPECT_FALSE(screen->isLoading);
    gate.open();
    // One second for the released answer to show up: it must neither change isLoading nor lead to
    // a second request.
    Advance(1);
    EXPECT_FALSE(screen->isLoading);
    EXPECT_EQ(api.HitCount("sv2"), 1);
}
