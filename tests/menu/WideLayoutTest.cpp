// The menu on phone, landscape and desktop windows: every panel of each screen inside the window and
// clear of its neighbours, the song list beside the focused song's panel on a wide window, and a
// live resize back and forth that keeps every placing, the open tab and the focus.
#include "MenuFixture.h"
#include "support/CanvasBox.h"

#include "menu/SongsTableView.h"
#include "menu/TabsListMenu.h"
#include "menu/UIBoxCalibration.h"
#include "menu/UIBoxLanguage.h"
#include "menu/UILogin.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenLayout.h"
#include "platform/ui/Text.h"

#include <fstream>
#include <map>
#include <vector>

using namespace platform;

namespace {

using Box = testing_support::CanvasBox;
using Window = testing_support::WindowShape;

Box boxOf(GameObject& object)
{
    return Box::Of(object);
}

// Tall, wide and nearly square shapes. Nothing here says which are wide: the tests ask
// ScreenLayout::Current() for that.
const std::vector<Window> kWindows{{720, 1280},  {1080, 2400}, {1280, 720},
                                   {1920, 1080}, {2560, 1080}, {1000, 800}};

// Canvas and Input each hold the window size as static state, so the tests set the two together. A
// mismatch would send taps to the wrong place.
class WideLayout : public MenuFixture {
protected:
    void TearDown() override
    {
        // The sizes outlive the fixture, so the phone shape is put back for whichever test runs
        // next.
        Canvas::SetScreenSize(720, 1280);
        Input::SetScreenSize({720, 1280});
        MenuFixture::TearDown();
    }

    // Changes the size under a menu that is already open. The step lets the menu react, and
    // UpdateLayout then settles the rectangles before a caller measures them.
    static void resize(Window w)
    {
        Canvas::SetScreenSize(w.w, w.h);
        Input::SetScreenSize({float(w.w), float(w.h)});
        step();
        Canvas::UpdateLayout();
    }

    static GameObject* songsPage() { return find("Tabs/TabContent/songs"); }

    // Each named object shows, lies inside the window and overlaps none of the others.
    static void expectApartAndInside(const std::vector<std::string>& paths, const std::string& what)
    {
        // Boxes are in canvas units, so the window's pixels are divided by the scale: at a scale
        // of 0.8 a 1280×720 window is 1600×900 units.
        const Vector2 area = Canvas::ScreenSize() / ScreenLayout::Current().scale;
        std::vector<std::pair<std::string, Box>> boxes;
        for (const std::string& path : paths) {
            GameObject* object = find(path);
            // Ends only this helper when an object is missing; the calling test goes on.
            ASSERT_NE(object, nullptr) << what << ": " << path;
            EXPECT_TRUE(object->activeInHierarchy()) << what << ": " << path;
            const Box box = boxOf(*object);
            EXPECT_TRUE(box.inside({0, 0, area.x, area.y}))
                << what << ": " << path << " " << box << " outside " << area.x << "x" << area.y;
            // Each box is held against the ones before it, so every pair is checked once: four
            // paths make six pairs.
            for (const auto& [other, otherBox] : boxes)
                EXPECT_FALSE(box.overlaps(otherBox))
                    << what << ": " << path << " " << box << " over " << other << " " << otherBox;
            // Added after the loop, or the box would be found overlapping itself.
            boxes.emplace_back(path, box);
        }
    }
};

} // namespace

TEST_F(WideLayout, TheFrameAndTheSongTabFitEveryWindowAndAWideOneGetsTheSecondColumn)
{
    for (const Window w : kWindows) {
        Canvas::SetScreenSize(w.w, w.h);
        Input::SetScreenSize({float(w.w), float(w.h)});
        // Opened after the size is set, so this covers a menu built for its window; the live
        // resize has its own test.
        openTab("songs");
        Canvas::UpdateLayout();
        const ScreenLayout layout = ScreenLayout::Current();
        const std::string what = w.name() + " " + ToString(layout.sizeClass);
        std::vector<std::string> frame{"Header", "Tabs/TabBar", "Tabs/TabContent/songs/SongsTableView"};
        // The panel is listed only on a wide window, since the helper fails on an object that is
        // not showing.
        if (layout.wide())
            frame.push_back("Tabs/TabContent/songs/SongFocus");
        expectApartAndInside(frame, what);
        // The buttons are checked apart from the frame because they lie inside the bar and would
        // count as overlapping it. The same goes for the header's parts.
        expectApartAndInside({"Tabs/TabBar/0", "Tabs/TabBar/1", "Tabs/TabBar/2", "Tabs/TabBar/3"}, what);
        expectApartAndInside({"Header/Player", "Header/Stars"}, what);
        GameObject* panel = find("Tabs/TabContent/songs/SongFocus");
        ASSERT_NE(panel, nullptr);
        // The panel exists in every layout and is only switched off on a narrow window, so it can
        // be looked up before the layout is known.
        EXPECT_EQ(panel->activeSelf(), layout.wide()) << what;
        const Box list = boxOf(*find("Tabs/TabContent/songs/SongsTableView"));
        const Box bar = boxOf(*find("Tabs/TabBar"));
        if (!layout.wide()) {
            // The phone's layout as it always was: the bar along the bottom under a full-width list.
            EXPECT_NEAR(list.x1 - list.x0, layout.canvasSize.x, 0.5f) << what;
            EXPECT_NEAR(bar.y0, 0, 0.5f) << what;
            continue;
        }
        // Wide: the rail on the left edge, the list beside it, the panel to the list's right, and the
        // panel showing the focused song's name with a Play button that plays it.
        EXPECT_NEAR(bar.x0, 0, 0.5f) << what;
        // Half a unit of slack absorbs rounding where the two edges meet.
        EXPECT_LE(bar.x1, list.x0 + 0.5f) << what;
        // The list keeps at least the 720 units of the phone column.
        EXPECT_GE(list.x1 - list.x0, 720) << what;
        EXPECT_LE(list.x1, boxOf(*panel).x0 + 0.5f) << what;
        const Text* name = panel->transform().Find("Name")->gameObject().GetComponent<Text>();
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text, "Morning Lanterns") << what;
        // Text reads larger than the phone column shrunk into the window would: a 26-unit caption is
        // 14.6 pixels that way at 1280×720, 20.8 now.
        EXPECT_GT(layout.scale, std::min(w.w / 720.0f, w.h / 1280.0f)) << what;
        // The 1000×800 window is left out, being narrower than 1280. For the others the scale must
        // be at least 20 / 26, about 0.77.
        if (w.w >= 1280 && w.h >= 720)
            EXPECT_GE(26 * layout.scale, 20) << what;
    }
}

TEST_F(WideLayout, ThePanelsPlayButtonPlaysTheFocusedSongAndFollowsTheFocus)
{
    Canvas::SetScreenSize(1280, 720);
    Input::SetScreenSize({1280, 720});
    openTab("songs");
    stepSeconds(1);
    GameObject* panel = find("Tabs/TabContent/songs/SongFocus");
    ASSERT_TRUE(panel && panel->activeInHierarchy());
    const Text* name = panel->transform().Find("Name")->gameObject().GetComponent<Text>();
    EXPECT_EQ(name->text, "Morning Lanterns");
    // The press and the release are queued on either side of a step, so that the step sees the key
    // down.
    Input::QueueKey(Key::Down, true);
    step();
    Input::QueueKey(Key::Down, false);
    stepSeconds(1.5);
    // The same Text object as before: the panel rewrites its label when the focus moves.
    EXPECT_EQ(name->text, "Copper Road");
    // A tap is in window pixels: the canvas is not the window on a wide one.
    const Box play = boxOf(*find("Tabs/TabContent/songs/SongFocus/Play"));
    const Vector2 at = Canvas::CanvasToScreenPoint({(play.x0 + play.x1) / 2, (play.y0 + play.y1) / 2});
    // Press and release need a step between them here as well, to make a tap.
    Input::QueuePointer(0, at, true);
    step();
    Input::QueuePointer(0, at, false);
    step(3);
    EXPECT_NE(GameObject::Find("gameplay-root"), nullptr);
}

TEST_F(WideLayout, DialogsFitAWideWindowAndTheCalibrationSplitsInTwoColumns)
{
    // The dialogs are opened one at a time, with half a second after each show and hide, so each
    // is measured at rest and not beneath the one before.
    for (const Window w : {Window{720, 1280}, Window{1280, 720}, Window{1920, 1080}}) {
        Canvas::SetScreenSize(w.w, w.h);
        Input::SetScreenSize({float(w.w), float(w.h)});
        openTab("settings");
        const std::string what = w.name();
        UIBoxLanguage::Show();
        stepSeconds(0.5);
        Canvas::UpdateLayout();
        // With a single path there is nothing to overlap; this checks only that the box shows and
        // lies inside the window.
        expectApartAndInside({"UIBoxLanguage/Panel/Box"}, what + " language");
        UIBoxLanguage::Hide();
        stepSeconds(0.5);
        UILogin::ShowLogin();
        stepSeconds(0.5);
        Canvas::UpdateLayout();
        expectApartAndInside({"UILogin/Panel/Box"}, what + " sign-in");
        UILogin::HideLogin();
        stepSeconds(0.5);
        UIBoxCalibration::Show();
        stepSeconds(0.5);
        Canvas::UpdateLayout();
        // The calibration's parts are listed one by one, so all 21 pairs among the seven must be
        // clear of each other.
        expectApartAndInside({"UIBoxCalibration/Panel/Title", "UIBoxCalibration/Panel/Instruction",
                              "UIBoxCalibration/Panel/Value", "UIBoxCalibration/Panel/Minus",
                              "UIBoxCalibration/Panel/Status", "UIBoxCalibration/Panel/Pad",
                              "UIBoxCalibration/Panel/Cancel"},
                             what + " calibration");
        UIBoxCalibration::Hide();
        stepSeconds(0.5);
    }
}

TEST_F(WideLayout, ResizingLiveBackAndForthKeepsEveryPlacingTheTabAndTheFocus)
{
    openTab("songs");
    stepSeconds(1);
    // These nest and may overlap, as they are only compared with themselves over time. Each must
    // exist in every shape, shown or not, because placings() uses what find returns unchecked.
    const std::vector<std::string> parts{"Header",
                                         "Header/Player",
                                         "Header/Player/LevelUser",
                                         "Tabs/TabBar",
                                         "Tabs/TabBar/2",
                                         "Tabs/TabContent",
                                         "Tabs/TabContent/songs/SongsTableView",
                                         "Tabs/TabContent/songs/SongFocus",
                                         "UIBoxLanguage/Panel/Box"};
    // Keeps the order of parts, so two results compare item by item.
    auto placings = [&] {
        std::vector<Box> out;
        for (const std::string& path : parts)
            out.push_back(boxOf(*find(path)));
        return out;
    };
    auto* songs = find("Tabs/TabContent/songs/SongsTableView")->GetComponent<SongsTableView>();
    auto* tabs = find("Tabs")->GetComponent<TabsListMenu>();
    ASSERT_TRUE(songs && tabs);
    // Moves the focus off its starting row, so a resize that reset it would show up in the check
    // at the end.
    Input::QueueKey(Key::Down, true);
    step();
    Input::QueueKey(Key::Down, false);
    stepSeconds(1.5);
    const int focus = songs->indexRowFocus;
    // Taken once the focus has settled. A resize that built objects anew without removing the old
    // ones would raise these counts.
    const int objects = World::ObjectCount();
    const int behaviours = World::BehaviourCount();

    // Holds the placings from the first visit to each shape, by window name.
    std::map<std::string, std::vector<Box>> first;
    // 1280×720 and 720×1280 come up twice, each time after a different shape, so a placing that
    // depends on the size before it is caught.
    const std::vector<Window> turns{{1280, 720},  {720, 1280},  {1920, 1080}, {1280, 720},
                                    {1080, 2400}, {2560, 1080}, {720, 1280}};
    for (int round = 0; round < 25; ++round)
        for (const Window w : turns) {
            resize(w);
            const auto now = placings();
            // emplace leaves an existing entry alone, so later visits are compared with the first
            // one. Over 25 rounds of seven turns, five results are stored and 170 compared, with
            // no tolerance.
            auto [it, fresh] = first.emplace(w.name(), now);
            if (!fresh)
                ASSERT_EQ(now, it->second) << w.name() << " round " << round;
        }
    EXPECT_EQ(songs->indexRowFocus, focus);
    // The song list is tab 0, where the test began.
    EXPECT_EQ(tabs->currentPos, 0);
    EXPECT_EQ(World::ObjectCount(), objects);
    EXPECT_EQ(World::BehaviourCount(), behaviours);

    // The same shapes built afresh place everything where the resized menu has it.
    for (const Window w : {Window{1280, 720}, Window{720, 1280}, Window{1920, 1080}}) {
        Canvas::SetScreenSize(w.w, w.h);
        Input::SetScreenSize({float(w.w), float(w.h)});
        openTab("songs");
        Canvas::UpdateLayout();
        // Each of these names was visited above; indexing the map with a new one would add an
        // empty list and fail.
        EXPECT_EQ(placings(), first[w.name()]) << w.name();
    }
}

TEST_F(WideLayout, HundredsOfResizesWithTheirFramesDrawnHoldMemoryAndObjects)
{
    openTab("songs");
    stepSeconds(1);
    // Each pass goes from wide to tall and back to wide, so the layout changes kind again and
    // again.
    const std::vector<Window> turns{{1280, 720}, {720, 1280}, {1920, 1080}};
    // Each frame is drawn at its window's pixel scale, so the texts render again at each turn.
    const auto turn = [&] {
        for (const Window w : turns) {
            resize(w);
            Canvas::BuildDrawList(w.w, w.h);
        }
    };
    // The second number in statm is the resident size in pages, and the first is read only to get
    // past it. With 4096-byte pages, 256 of them come to 1024 KB.
    const auto residentKb = [] {
        long pages = 0, resident = 0;
        std::ifstream("/proc/self/statm") >> pages >> resident;
        return resident * ::sysconf(_SC_PAGESIZE) / 1024;
    };
    // Five passes first, so that memory taken once on a first drawing is in the baseline and does
    // not count as growth.
    for (int i = 0; i < 5; ++i)
        turn();
    const long before = residentKb();
    const int objects = World::ObjectCount();
    const int behaviours = World::BehaviourCount();
    // 150 passes over three windows make 450 resizes.
    for (int i = 0; i < 150; ++i)
        turn();
    // The limit is 5 MB in all, or about 11 KB for each resize, so even a small leak per turn goes
    // over it.
    EXPECT_LT(residentKb() - before, 5 * 1024);
    EXPECT_EQ(World::ObjectCount(), objects);
    EXPECT_EQ(World::BehaviourCount(), behaviours);
}
