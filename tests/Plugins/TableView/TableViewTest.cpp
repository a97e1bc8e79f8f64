// The table view: row placement, inserts and deletes, row objects only near the visible band, timed
// scrolls, and the touch phases of taps and drags.
#include "Plugins/TableView/TableView.h"
#include "platform/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using Plugins::TableView::BaseRow;
using Plugins::TableView::RowOptions;
using Plugins::TableView::TableView;

namespace {

// These tests build a canvas, list, viewport and content by hand, put a table view on the list,
// and check where its rows lie and which of them have objects. Row positions are the centres of
// the rows, counted downwards from the top of the content as negative numbers. Two listeners
// record renders and touches, so that tests can compare counts and order. Inserting changes the
// layout at once, while timed scrolls, touches and the changes of objects after a scroll are
// checked only after stepping frames.
constexpr double kFrame = 1.0 / 60.0;

void step(int frames = 1)
{
    for (int i = 0; i < frames; ++i)
        App::Step(kFrame);
}

// An index of -1 appends the row, and a height of 0 asks for the table's default, which the first
// test finds to be 200.
RowOptions rowOf(float height, int index = -1)
{
    RowOptions o;
    o.rowHeight = height;
    o.index = index;
    return o;
}

// A 720×1000 list filling the top of the screen (canvas units are window pixels headless).
class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameObject* canvas = GameObject::Create("Canvas");
        RectTransform::Of(*canvas);
        canvas->AddComponent<Canvas>();
        GameObject* list = GameObject::Create("List", &canvas->transform());
        RectTransform::Of(*list)->Place({0.5f, 1}, {0.5f, 1}, {0, 0}, {720, 1000});
        GameObject* viewport = GameObject::Create("Viewport", &list->transform());
        RectTransform::Of(*viewport)->Stretch();
        viewport->AddComponent<Image>()->color = Color(0, 0, 0, 0);
        viewport->AddComponent<RectMask2D>();
        GameObject* content = GameObject::Create("Content", &viewport->transform());
        // The content starts with no height; the table sets it to the sum of the row heights as
        // rows come and go.
        RectTransform::Of(*content)->Place({0.5f, 1}, {0.5f, 1}, {0, 0}, {720, 0});
        ScrollRect* scroll = list->AddComponent<ScrollRect>();
        scroll->content = RectTransform::Of(*content);
        scroll->viewport = RectTransform::Of(*viewport);
        // Unrestricted movement lets the content stay at a position outside its range, such as the
        // -700 of a short list. Without inertia it does not glide on after a drag.
        scroll->movementType = ScrollRect::MovementType::Unrestricted;
        scroll->inertia = false;
        table = list->AddComponent<TableView>();
        // Holds one entry for each render, so counting an index tells how often that row was
        // built.
        table->_onRowRender.AddListener([this](TableView&, BaseRow& row) { rendered.push_back(row.index); });
        // Joins phase and row index into one string, such as "began2", so a whole gesture can be
        // compared as a list.
        table->_onRowTouch.AddListener([this](TableView&, const std::string& phase, BaseRow& row) {
            touches.push_back(phase + std::to_string(row.index));
        });
    }
    void TearDown() override
    {
        // The world and the routines outlive the fixture, so both are emptied for the next test.
        // The table pointer must not be used after this.
        World::Clear();
        Routines::Clear();
    }

    std::vector<float> ys() const
    {
        std::vector<float> out;
        for (const auto& r : table->_rows)
            out.push_back(r->y);
        return out;
    }
    // Counts hidden kept rows as well, since they still own an object.
    int objects() const
    {
        int n = 0;
        for (const auto& r : table->_rows)
            n += r->_view ? 1 : 0;
        return n;
    }

    // Points to a component of the list object and is not deleted here.
    TableView* table = nullptr;
    std::vector<int> rendered;
    std::vector<std::string> touches;
};

} // namespace

TEST_F(TableViewTest, RowsStackDownwardsAndAnInsertPushesTheLaterOnesDown)
{
    for (float h : {200.0f, 100.0f, 300.0f})
        table->InsertRow(rowOf(h));
    // A centre is the height of the rows above plus half its own: 100, then 200 + 50, then 300 +
    // 150.
    EXPECT_EQ(ys(), (std::vector<float>{-100, -250, -450}));
    EXPECT_FLOAT_EQ(table->_scrollHeight, 600);
    EXPECT_FLOAT_EQ(table->contentTableView->sizeDelta().y, 600);

    EXPECT_EQ(table->InsertRow(rowOf(50, 1)), 1);
    // The new row of 50 has its centre at 200 + 25, and the two rows after it each move down by
    // 50.
    EXPECT_EQ(ys(), (std::vector<float>{-100, -225, -300, -500}));
    EXPECT_FLOAT_EQ(table->_scrollHeight, 650);
    EXPECT_EQ(table->GetRow(2)->index, 2);
    EXPECT_EQ(table->GetRow(2)->id, "1"); // ids keep their insertion-time index
    EXPECT_EQ(table->GetRow(3)->id, "2");
    // A row without an id takes its index at insertion, so the new row is "1" too, the same as the
    // row it pushed to index 2.
    EXPECT_EQ(table->GetRow(1)->id, "1");
    EXPECT_EQ(table->GetIndexAtId("1"), 1); // the first match in list order
    EXPECT_EQ(table->GetIndexAtId("9"), -1);
    // Objects sit at their row's y.
    EXPECT_FLOAT_EQ(RectTransform::Of(*table->GetRow(3)->_view)->anchoredPosition().y, -500);

    table->InsertRow(rowOf(0));
    EXPECT_FLOAT_EQ(table->GetRow(4)->_height, 200);
}

TEST_F(TableViewTest, DeletingSeveralRowsRemovesTheOnesNamedWhateverTheOrder)
{
    for (int i = 0; i < 4; ++i) {
        RowOptions o = rowOf(100);
        o.id = "r" + std::to_string(i);
        table->InsertRow(o);
    }
    // The indexes refer to the list as it is before the call. Removing row 0 first and then
    // whatever had moved to index 2 would take r3 instead of r2.
    table->DeleteRows({2, 0});
    ASSERT_EQ(table->GetNumRows(), 2);
    EXPECT_EQ(table->GetRow(0)->id, "r1");
    EXPECT_EQ(table->GetRow(1)->id, "r3");
    EXPECT_EQ(ys(), (std::vector<float>{-50, -150}));
    EXPECT_FLOAT_EQ(table->_scrollHeight, 200);
    table->DeleteAllRows();
    EXPECT_EQ(table->GetNumRows(), 0);
    EXPECT_FLOAT_EQ(table->GetContentPosition(), 0);
}

TEST_F(TableViewTest, OnlyRowsNearTheVisibleBandHaveObjects)
{
    for (int i = 0; i < 200; ++i)
        table->InsertRow(rowOf(100));
    step();
    // 1000 visible plus two row heights below: rows whose centre lies above -1200 (p + 200 > -1000).
    EXPECT_EQ(objects(), 12);
    EXPECT_EQ(rendered.size(), 12u);
    table->ScrollToY(5000, 0);
    step();
    EXPECT_EQ(table->GetRow(0)->_view, nullptr);
    // At position 5000 the list shows 5000 to 6000, and row 55 has its centre at 5550.
    EXPECT_NE(table->GetRow(55)->_view, nullptr);
    EXPECT_LT(objects(), 20);
    // Without movement nothing is made or dropped.
    const size_t before = rendered.size();
    step(5);
    EXPECT_EQ(rendered.size(), before);
}

TEST_F(TableViewTest, AKeptRowIsHiddenOutOfTheBandAndShownAgainWithoutARender)
{
    RowOptions kept = rowOf(100);
    kept.isNotRemove = true;
    table->InsertRow(kept);
    for (int i = 0; i < 50; ++i)
        table->InsertRow(rowOf(100));
    step();
    // The address is kept to show later that the very same object returns, not a new one like it.
    GameObject* view = table->GetRow(0)->_view.get();
    ASSERT_NE(view, nullptr);
    table->ScrollToY(3000, 0);
    step();
    EXPECT_EQ(table->GetRow(0)->_view.get(), view);
    EXPECT_FALSE(view->activeSelf());
    // Counted while the row is hidden, so that a render caused by its return would show as a
    // difference.
    const auto renders = std::count(rendered.begin(), rendered.end(), 0);
    table->ScrollToY(0, 0);
    step();
    EXPECT_TRUE(view->activeSelf());
    EXPECT_EQ(std::count(rendered.begin(), rendered.end(), 0), renders);
}

TEST_F(TableViewTest, AFlingOverALongKeptListHoldsABoundedNumberOfObjects)
{
    std::vector<RowOptions> rows(2000, rowOf(100));
    for (RowOptions& o : rows)
        o.isNotRemove = true;
    table->AppendRows(rows);
    step();
    GameObject* first = table->GetRow(0)->_view.get();
    ASSERT_NE(first, nullptr);
    // 2000 rows of 100 less the 1000 in view end the scroll at 199000. Steps of 90 are shorter
    // than a row, so no row is jumped over.
    for (float y = 0; y < 199000; y += 90) {
        table->ScrollToY(y, 0);
        step();
    }
    // The band's rows plus the kept hidden ones, whatever the list's length.
    EXPECT_LE(objects(), 20 + static_cast<int>(TableView::kKeptHiddenRows));
    EXPECT_GT(objects(), static_cast<int>(TableView::kKeptHiddenRows));
    // A kept row that left the band a little while ago was only hidden: it shows without a render.
    const auto nearRenders = std::count(rendered.begin(), rendered.end(), 1980);
    // Moves the band to 195000 to 196000, well above row 1980 at 198050, which is hidden but keeps
    // its object. The next scroll puts that row at the top of the list.
    table->ScrollToY(195000, 0);
    step();
    EXPECT_FALSE(table->GetRow(1980)->_view->activeSelf());
    table->ScrollToY(198000, 0);
    step();
    EXPECT_TRUE(table->GetRow(1980)->_view->activeSelf());
    EXPECT_EQ(std::count(rendered.begin(), rendered.end(), 1980), nearRenders);
    // The farthest kept row lost its object and is rendered anew when it comes back.
    EXPECT_EQ(table->GetRow(0)->_view, nullptr);
    const auto firstRenders = std::count(rendered.begin(), rendered.end(), 0);
    table->ScrollToY(0, 0);
    step();
    ASSERT_NE(table->GetRow(0)->_view, nullptr);
    EXPECT_EQ(std::count(rendered.begin(), rendered.end(), 0), firstRenders + 1);
}

TEST_F(TableViewTest, AppendingABatchLaysRowsOutAsInsertingThemOneByOne)
{
    std::vector<RowOptions> batch{rowOf(200), rowOf(100), rowOf(300, 0), rowOf(0)};
    table->InsertRow(rowOf(50));
    table->AppendRows(batch);
    // The heights are 50, 200, 100, 300 and the default 200. The third batch row asks for index 0
    // but stays in batch order, so its centre is at 350 + 150.
    EXPECT_EQ(ys(), (std::vector<float>{-25, -150, -300, -500, -750}));
    EXPECT_FLOAT_EQ(table->_scrollHeight, 850);
    EXPECT_FLOAT_EQ(table->contentTableView->sizeDelta().y, 850);
    EXPECT_EQ(table->GetRow(3)->id, "3");
    // Rows near the band have their objects at once, in order.
    EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(table->RowsWithObjects().size(), 5u);
}

TEST_F(TableViewTest, TimedScrollsTakeTheirTimeAndALaterOneReplacesTheFirst)
{
    for (int i = 0; i < 40; ++i)
        table->InsertRow(rowOf(100));
    int now = 0, timed = 0, replaced = 0;
    // A duration of 0 moves the content and calls back before ScrollToY returns, with no frame
    // needed.
    table->ScrollToY(500, 0, [&] { ++now; });
    EXPECT_EQ(now, 1);
    EXPECT_FLOAT_EQ(table->GetContentPosition(), 500);

    table->ScrollToY(1500, 400, [&] { ++timed; });
    // Durations are in milliseconds: 12 frames are 200 ms, halfway, and 14 more make about 433,
    // past the 400.
    step(12);
    EXPECT_EQ(timed, 0);
    EXPECT_GT(table->GetContentPosition(), 500);
    EXPECT_LT(table->GetContentPosition(), 1500);
    step(14);
    EXPECT_EQ(timed, 1);
    EXPECT_FLOAT_EQ(table->GetContentPosition(), 1500);

    table->ScrollToY(0, 400, [&] { ++replaced; });
    step(6);
    // Starts 100 ms into the scroll to 0. The earlier scroll is dropped and its callback never
    // runs, even though enough frames follow for both.
    table->ScrollToY(800, 400, [&] { ++timed; });
    step(40);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(timed, 2);
    EXPECT_FLOAT_EQ(table->GetContentPosition(), 800);

    // Content shorter than the list scrolls the bottom to a negative position.
    table->DeleteAllRows();
    table->InsertRow(rowOf(300));
    table->ScrollBottom(0);
    // The bottom position is the content height less the list height, 300 - 1000.
    EXPECT_FLOAT_EQ(table->GetContentPosition(), -700);
}

TEST_F(TableViewTest, ATapEndsARowTouchAndADragCancelsItAndScrollsTheList)
{
    for (int i = 0; i < 30; ++i)
        table->InsertRow(rowOf(100));
    step();
    // Row 2's centre: 250 below the top of a 1280-high screen.
    const Vector2 row2(360, 1280 - 250);
    Input::QueuePointer(0, row2, true);
    // Press and release are queued in separate frames, so that the table sees each of them as its
    // own phase.
    step();
    Input::QueuePointer(0, row2, false);
    step();
    EXPECT_EQ(touches, (std::vector<std::string>{"began2", "ended2"}));

    touches.clear();
    Input::QueuePointer(0, row2, true);
    step();
    for (int i = 1; i <= 5; ++i) {
        // Moves the pointer up by 30 in each of five frames, 150 in all, from its starting point
        // rather than from the last position.
        Input::QueuePointerMove(0, row2 + Vector2(0, 30.0f * i));
        step();
    }
    Input::QueuePointer(0, row2 + Vector2(0, 150), false);
    step();
    ASSERT_GE(touches.size(), 4u);
    EXPECT_EQ(touches.front(), "began2");
    EXPECT_EQ(touches[1], "moved2");
    // A drag closes with a cancel and then one more move, so unlike a tap it does not finish on
    // "ended2".
    EXPECT_EQ(touches[touches.size() - 2], "cancelled2");
    EXPECT_EQ(touches.back(), "moved2");
    EXPECT_GT(table->GetContentPosition(), 100); // dragging a row scrolled the list up
}
