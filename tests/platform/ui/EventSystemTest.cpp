// EventSystem and the controls: the topmost target wins, taps and drags reach the right handlers,
// rows share their drags with the scroll view, and buttons, toggles and sliders react.
#include "UITestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <string>
#include <vector>

namespace platform::testing {

namespace {

// Writes every event it gets into a shared log, the way a list row reports its touch phases.
class Recorder : public UIBehaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    // The log is borrowed and may be shared by several recorders; the tag put before each entry
    // tells them apart. The log must outlive the last event sent to the recorder.
    explicit Recorder(std::vector<std::string>* out, std::string tag = "") : log(out), name(std::move(tag)) {}
    void OnPointerDown(PointerEventData&) override { log->push_back(name + "down"); }
    void OnPointerUp(PointerEventData& e) override
    {
        // The release is written differently when the pointer was dragging, which lets the tests
        // see that the drag flag is still set at that moment.
        log->push_back(name + (e.dragging ? "up-after-drag" : "up"));
    }
    void OnPointerClick(PointerEventData&) override { log->push_back(name + "click"); }
    void OnBeginDrag(PointerEventData&) override { log->push_back(name + "begin"); }
    void OnDrag(PointerEventData&) override { log->push_back(name + "drag"); }
    void OnEndDrag(PointerEventData&) override { log->push_back(name + "end"); }
    std::vector<std::string>* log;
    std::string name;
};

// Matches whole entries, so a tagged recorder is counted by its full text, such as "under-click".
// The result is an int to compare cleanly with plain literals.
int count(const std::vector<std::string>& log, const std::string& what)
{
    return static_cast<int>(std::count(log.begin(), log.end(), what));
}

// Adds a ready-made scroll list to the shared UI test support. Screen positions have y pointing
// up, with the canvas centre at (360, 640).
class EventSystemTest : public UITest {
protected:
    // A 400×600 scroll view at the canvas centre with `rows` rows of 100 stacked from the top.
    ScrollRect* list(int rows, std::vector<GameObject*>* rowObjects = nullptr)
    {
        GameObject* scroll = make("Scroll", nullptr, {0.5f, 0.5f}, {0, 0}, {400, 600});
        scroll->AddComponent<Image>()->color = Color(0, 0, 0, 0.2f);
        ScrollRect* sr = scroll->AddComponent<ScrollRect>();
        GameObject* viewport = GameObject::Create("Viewport", &scroll->transform());
        // Fills the scroll object, so the viewport is also 400 by 600.
        RectTransform::Of(*viewport)->Stretch();
        viewport->AddComponent<RectMask2D>();
        GameObject* content = GameObject::Create("Content", &viewport->transform());
        RectTransform* c = RectTransform::Of(*content);
        // Anchored along the top edge with the pivot at the top: a width delta of 0 means as wide
        // as the viewport, and position 0 shows the start of the list. Scrolling on raises y, so
        // 20 rows, 2000 tall in a 600 view, range from 0 to 1400.
        c->SetAnchors({0, 1}, {1, 1});
        c->SetPivot({0.5f, 1});
        c->SetSizeDelta({0, rows * 100.0f});
        c->SetAnchoredPosition({0, 0});
        for (int i = 0; i < rows; ++i) {
            GameObject* row = GameObject::Create("Row " + std::to_string(i), &content->transform());
            RectTransform* r = RectTransform::Of(*row);
            r->SetAnchors({0, 1}, {1, 1});
            r->SetPivot({0.5f, 0.5f});
            r->SetSizeDelta({0, 100});
            // Row centres lie 50, 150, 250 and so on below the top of the content. With the view's
            // top at 940, row 0 is centred at 890 and row 1 at 790.
            r->SetAnchoredPosition({0, -50 - 100.0f * i});
            row->AddComponent<Image>();
            if (rowObjects)
                rowObjects->push_back(row);
        }
        sr->content = c;
        sr->viewport = viewport->GetComponent<RectTransform>();
        return sr;
    }
    // The list's top row centre on screen: the view spans y 340..940 at the canvas centre.
    static constexpr Vector2 firstRow{360, 890};
};

} // namespace

// The two squares share a centre: the large one spans x 210 to 510, the small one 310 to 410. At
// 360 both are hit and the one made later is on top; at 480 the pointer meets the large one alone.
TEST_F(EventSystemTest, TopmostTargetWinsAndNonTargetsAreIgnored)
{
    std::vector<std::string> log;
    GameObject* under = make("Under", nullptr, {0.5f, 0.5f}, {0, 0}, {300, 300});
    under->AddComponent<Image>();
    under->AddComponent<Recorder>(&log, "under-");
    GameObject* over = make("Over", nullptr, {0.5f, 0.5f}, {0, 0}, {100, 100});
    over->AddComponent<Image>();
    over->AddComponent<Recorder>(&log, "over-");

    tap({360, 640});
    EXPECT_EQ(log, (std::vector<std::string>{"over-down", "over-up", "over-click"}));

    log.clear();
    tap({480, 640}); // outside the small one
    EXPECT_EQ(log, (std::vector<std::string>{"under-down", "under-up", "under-click"}));

    log.clear();
    // With its image no longer a target, the small square is passed over and the one below gets
    // the whole tap, though it is still drawn underneath.
    over->GetComponent<Image>()->raycastTarget = false;
    tap({360, 640});
    EXPECT_EQ(count(log, "under-click"), 1);

    // A group that lets the pointer through, then one that blocks again.
    log.clear();
    // Made a target again first, so that the group alone accounts for the next tap passing
    // through.
    over->GetComponent<Image>()->raycastTarget = true;
    over->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    tap({360, 640});
    EXPECT_EQ(count(log, "under-click"), 1);

    // A higher canvas covers a lower one.
    log.clear();
    GameObject* popupCanvas = GameObject::Create("Popup");
    // The group on the small square still lets the pointer through, so without this canvas the tap
    // would go on reaching the large one. The higher sorting order must win over anything in the
    // first canvas.
    popupCanvas->AddComponent<Canvas>()->sortingOrder = 10;
    GameObject* blocker = make("Blocker", &popupCanvas->transform(), {0.5f, 0.5f}, {0, 0}, {720, 1280});
    blocker->AddComponent<Image>();
    blocker->AddComponent<Recorder>(&log, "popup-");
    tap({360, 640});
    EXPECT_EQ(count(log, "popup-click"), 1);
    EXPECT_EQ(count(log, "under-click"), 0);
}

// The label lies on top and takes the hit, but it has no handlers. Each event therefore goes to
// its parent, and exactly once, as the full log comparison shows.
TEST_F(EventSystemTest, EventsClimbToTheFirstHandlingParent)
{
    std::vector<std::string> log;
    GameObject* button = make("Button", nullptr, {0.5f, 0.5f}, {0, 0}, {200, 80});
    button->AddComponent<Image>();
    button->AddComponent<Recorder>(&log);
    GameObject* label = make("Text", &button->transform(), {0.5f, 0.5f}, {0, 0}, {180, 60});
    label->AddComponent<Text>()->text = "OK";
    tap({360, 640});
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click"}));
}

// Moving by (4, 3) is a distance of 5, which still counts as a tap. Moving 60 becomes a drag, and
// a drag gives up the click even though the finger is released.
TEST_F(EventSystemTest, TapYieldsNoDragAndSmallJitterStaysATap)
{
    std::vector<std::string> log;
    GameObject* g = make("Row", nullptr, {0.5f, 0.5f}, {0, 0}, {300, 100});
    g->AddComponent<Image>();
    g->AddComponent<Recorder>(&log);
    dragGesture({360, 640}, {364, 643}, 3); // under the threshold
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click"}));

    log.clear();
    dragGesture({360, 640}, {360, 700}, 4);
    EXPECT_EQ(log.front(), "down");
    // A drag begins once, however many moves follow it.
    EXPECT_EQ(count(log, "begin"), 1);
    EXPECT_GE(count(log, "drag"), 3);
    EXPECT_EQ(count(log, "click"), 0);
    // The release comes before the end of the drag.
    EXPECT_EQ(log[log.size() - 2], "up-after-drag");
    EXPECT_EQ(log.back(), "end");

    // Released somewhere else: no click.
    log.clear();
    frame({touch(TouchPhase::Began, {360, 640})});
    // The row spans x 210 to 510 and y 590 to 690, so this release is well outside it although the
    // press was inside.
    frame({touch(TouchPhase::Ended, {100, 100})});
    EXPECT_EQ(count(log, "click"), 0);
}

// The row handles drags itself, which would normally keep them from its parents. The scroll view
// has to receive the same drag as well, while the row still sees one begin and one end.
TEST_F(EventSystemTest, DragOnARowReachesTheRowAndScrollsTheList)
{
    std::vector<GameObject*> rows;
    ScrollRect* sr = list(20, &rows);
    std::vector<std::string> log;
    rows[0]->AddComponent<Recorder>(&log);
    frame();

    // Ten moves of 20 each. The move that starts the drag is not applied to the content, which
    // leaves about 180 of the 200.
    dragGesture(firstRow, firstRow + Vector2(0, 200), 10);
    EXPECT_EQ(log.front(), "down");
    EXPECT_EQ(count(log, "begin"), 1);
    EXPECT_EQ(count(log, "end"), 1);
    EXPECT_EQ(count(log, "click"), 0);
    // The content followed the finger up (the first threshold's worth is not counted).
    EXPECT_NEAR(sr->content->anchoredPosition().y, 200 - 20, 25);

    // A button in a row has no drag handler: the list takes the drag, the button is let go.
    sr->StopMovement();
    // Back to the start after the movement was stopped, so that leftover speed cannot shift the
    // rows before the next press.
    sr->content->SetAnchoredPosition({0, 0});
    int clicks = 0;
    Button* b = rows[1]->AddComponent<Button>();
    b->onClick.AddListener([&] { ++clicks; });
    frame();
    Vector2 second = firstRow - Vector2(0, 100);
    frame({touch(TouchPhase::Began, second)});
    EXPECT_TRUE(b->isPressed());
    // This move starts a drag that the list takes over, and the button must drop its pressed look
    // at once rather than at the release.
    frame({touch(TouchPhase::Moved, second + Vector2(0, 40))});
    EXPECT_FALSE(b->isPressed());
    frame({touch(TouchPhase::Moved, second + Vector2(0, 80))});
    frame({touch(TouchPhase::Ended, second + Vector2(0, 80))});
    // The content has moved up 40 by now, so row 1 spans 780 to 880 and the finger at 870 is still
    // over the button. No click comes because the press was given up, not because the finger left.
    EXPECT_EQ(clicks, 0);
    EXPECT_GT(sr->content->anchoredPosition().y, 30);
}

// The list is reached by two routes here: the event system shares the row's drag with it, and the
// row passes on the same events by hand. Each move must be applied once.
TEST_F(EventSystemTest, RowForwardingByHandDoesNotScrollTwice)
{
    std::vector<GameObject*> rows;
    ScrollRect* sr = list(20, &rows);
    // A row that also hands its drags to the list itself (as a table view row may do).
    struct Forwarder : UIBehaviour, IBeginDragHandler, IDragHandler, IEndDragHandler {
        // Set right after the component is added; the handlers use it without a check, so it has
        // to be in place before the first drag.
        ScrollRect* target = nullptr;
        void OnBeginDrag(PointerEventData& e) override { target->OnBeginDrag(e); }
        void OnDrag(PointerEventData& e) override { target->OnDrag(e); }
        void OnEndDrag(PointerEventData& e) override { target->OnEndDrag(e); }
    };
    rows[0]->AddComponent<Forwarder>()->target = sr;
    frame();
    frame({touch(TouchPhase::Began, firstRow)});
    for (int i = 1; i <= 10; ++i)
        frame({touch(TouchPhase::Moved, firstRow + Vector2(0, 20.0f * i))});
    // 200 less the first step, on which the drag began; twice that would mean a double scroll.
    EXPECT_NEAR(sr->content->anchoredPosition().y, 180, 1);
    // The position was read before this release, so inertia cannot add to the 180.
    frame({touch(TouchPhase::Ended, firstRow + Vector2(0, 200))});
}

TEST_F(EventSystemTest, InertiaComesToRest)
{
    // 50 rows are 5000 tall and leave 4400 of travel, which gives the flick room to run on before
    // it reaches the end.
    ScrollRect* sr = list(50);
    frame();
    dragGesture(firstRow, firstRow + Vector2(0, 300), 5); // a quick flick
    float released = sr->content->anchoredPosition().y;
    EXPECT_GT(sr->velocity().y, 100);
    int notified = 0;
    // Added after the release, so it counts notifications from the list's own movement and none
    // from the finger.
    sr->onValueChanged.AddListener([&](Vector2) { ++notified; });
    for (int i = 0; i < 60; ++i)
        frame();
    EXPECT_GT(sr->content->anchoredPosition().y, released + 50); // kept going
    EXPECT_GT(notified, 10);
    for (int i = 0; i < 600; ++i)
        frame();
    // The speed must become exactly zero and not just very small, otherwise the position would
    // keep creeping and the comparison below would fail.
    EXPECT_EQ(sr->velocity(), Vector2(0, 0));
    float rest = sr->content->anchoredPosition().y;
    frame();
    EXPECT_EQ(sr->content->anchoredPosition().y, rest);

    // A touch on a moving list stops it.
    sr->SetVelocity({0, 2000});
    frame();
    // The press alone stops the list, before any move or drag.
    frame({touch(TouchPhase::Began, firstRow)});
    EXPECT_EQ(sr->velocity(), Vector2(0, 0));
    frame({touch(TouchPhase::Ended, firstRow)});
    sr->SetVelocity({0, 2000});
    sr->StopMovement();
    EXPECT_EQ(sr->velocity(), Vector2(0, 0));
}

// Beyond either end the content may be pulled or placed, but without a finger on it it returns to
// the nearest valid position.
TEST_F(EventSystemTest, ElasticEndsSpringBack)
{
    ScrollRect* sr = list(20); // 2000 tall in a 600 view: positions 0..1400
    frame();
    // Pull the top down past its end: the content moves less than the finger.
    frame({touch(TouchPhase::Began, firstRow)});
    for (int i = 1; i <= 10; ++i)
        frame({touch(TouchPhase::Moved, firstRow - Vector2(0, 30.0f * i))});
    float pulled = sr->content->anchoredPosition().y;
    // The finger has gone down 300. The content has to follow visibly past its start, yet fall
    // short of the finger.
    EXPECT_LT(pulled, -20);
    EXPECT_GT(pulled, -290);
    frame({touch(TouchPhase::Ended, firstRow - Vector2(0, 300))});
    for (int i = 0; i < 120; ++i)
        frame();
    EXPECT_NEAR(sr->content->anchoredPosition().y, 0, 0.5f);
    // The normalized position runs opposite to y: 1 is the top of the list at y 0, and 0 is the
    // bottom at y 1400.
    EXPECT_NEAR(sr->verticalNormalizedPosition(), 1, 1e-3f);

    // Past the bottom end it returns to the last position.
    sr->content->SetAnchoredPosition({0, 1600});
    for (int i = 0; i < 120; ++i)
        frame();
    EXPECT_NEAR(sr->content->anchoredPosition().y, 1400, 0.5f);
    EXPECT_NEAR(sr->verticalNormalizedPosition(), 0, 1e-3f);

    sr->SetVerticalNormalizedPosition(0.5f);
    // Half of the 1400 range, set directly without waiting for a frame.
    EXPECT_NEAR(sr->content->anchoredPosition().y, 700, 0.5f);
}

TEST_F(EventSystemTest, TheWheelScrollsTheListUnderThePointerAndStopsAtItsEnds)
{
    ScrollRect* sr = list(20); // positions 0..1400
    frame();
    struct Case {
        // Wheel steps; a negative number moves on through the list by 60 each.
        float notches;
        // The position after the turn, carried over from the case before, so the order matters.
        // From 240, 2 notches give 240 - 120 = 120; 10 more would give -480 and stop at 0; then
        // -40 would give 2400 and stops at 1400.
        float expected;
    };
    // Towards the user moves on through the list; the ends hold without stretching.
    for (const Case& c : std::vector<Case>{{-3, 180}, {-1, 240}, {2, 120}, {10, 0}, {-40, 1400}}) {
        EventSystem::ProcessScroll(firstRow, {0, c.notches});
        frame();
        EXPECT_FLOAT_EQ(sr->content->anchoredPosition().y, c.expected) << c.notches;
    }
    // A turn outside the list moves nothing.
    EventSystem::ProcessScroll({20, 20}, {0, 5});
    // The list spans x 160 to 560 and y 340 to 940, so (20, 20) misses it. It rests at its end,
    // where 5 notches back would have shown as 1100.
    frame();
    EXPECT_FLOAT_EQ(sr->content->anchoredPosition().y, 1400);
}

// Follows one button through its ways of refusing a click: its own flag, a group's flag and a
// cancelled touch.
TEST_F(EventSystemTest, ButtonClicksOnlyWhenInteractableAndTintsWhilePressed)
{
    GameObject* g = make("Button", nullptr, {0.5f, 0.5f}, {0, 0}, {200, 80});
    Image* img = g->AddComponent<Image>();
    Button* b = g->AddComponent<Button>();
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    frame({touch(TouchPhase::Began, {360, 640})});
    // The pressed look is applied to the image's state tint, and the release must set it back to
    // full.
    EXPECT_LT(img->stateTint.r, 1);
    frame({touch(TouchPhase::Ended, {360, 640})});
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(img->stateTint.r, 1);

    b->interactable = false;
    tap({360, 640});
    EXPECT_EQ(clicks, 1);
    // The button's own flag is restored first, so the group alone blocks the next tap. Clearing
    // that block brings the clicks back without touching the button.
    b->interactable = true;
    g->AddComponent<CanvasGroup>()->interactable = false;
    tap({360, 640});
    EXPECT_EQ(clicks, 1);
    g->GetComponent<CanvasGroup>()->interactable = true;
    tap({360, 640});
    EXPECT_EQ(clicks, 2);

    // A cancelled touch is no click.
    frame({touch(TouchPhase::Began, {360, 640})});
    // Same place as the press, where an ordinary release would have clicked.
    frame({touch(TouchPhase::Canceled, {360, 640})});
    EXPECT_EQ(clicks, 2);
}

// Alone, a toggle flips on each tap. In a group, switching one on switches the other off, and the
// last one on cannot be tapped off unless the group allows it.
TEST_F(EventSystemTest, TogglesSwitchAndGroupsKeepOneOn)
{
    GameObject* groupObject = make("Group", nullptr, {0.5f, 0.5f}, {0, 0}, {400, 100});
    ToggleGroup* group = groupObject->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<bool> changes;
    for (int i = 0; i < 2; ++i) {
        // Offsets of -100 and 100 from the centre put the toggles at x 260 and 460, where the taps
        // land. The check mark in the middle takes the hit and has no handlers, so the tap climbs
        // to the toggle.
        GameObject* t =
            make("Toggle", &groupObject->transform(), {0.5f, 0.5f}, {-100.0f + 200 * i, 0}, {100, 100});
        t->AddComponent<Image>();
        GameObject* check = make("Check", &t->transform(), {0.5f, 0.5f}, {0, 0}, {50, 50});
        Toggle* toggle = t->AddComponent<Toggle>();
        toggle->graphic = check->AddComponent<Image>();
        // Both start switched off, set without raising a change.
        toggle->SetIsOnWithoutNotify(false);
        toggles.push_back(toggle);
    }
    toggles[0]->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });

    tap({260, 640});
    EXPECT_TRUE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[0]->graphic->enabled());
    tap({260, 640});
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_FALSE(toggles[0]->graphic->enabled());
    // Compared before the toggles join the group, so the log holds just the two taps on the
    // ungrouped toggle.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    for (Toggle* t : toggles)
        t->SetGroup(group);
    tap({260, 640});
    tap({460, 640});
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    tap({460, 640}); // the only one on stays on
    EXPECT_TRUE(toggles[1]->isOn());
    group->allowSwitchOff = true;
    tap({460, 640});
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(EventSystemTest, SliderValueFollowsTheDrag)
{
    // A 400-wide slider at the centre: its track runs from x 160 to 560.
    GameObject* g = make("Slider", nullptr, {0.5f, 0.5f}, {0, 0}, {400, 40});
    g->AddComponent<Image>();
    GameObject* fillArea = GameObject::Create("Fill Area", &g->transform());
    // Both areas are stretched over the whole slider with no inset, so an anchor fraction on the
    // fill or handle equals the same fraction of the track.
    RectTransform::Of(*fillArea)->Stretch();
    GameObject* fill = GameObject::Create("Fill", &fillArea->transform());
    RectTransform::Of(*fill)->Stretch();
    fill->AddComponent<Image>();
    GameObject* handleArea = GameObject::Create("Handle Slide Area", &g->transform());
    RectTransform::Of(*handleArea)->Stretch();
    GameObject* handle = make("Handle", &handleArea->transform(), {0, 0.5f}, {0, 0}, {30, 30});
    handle->AddComponent<Image>();
    Slider* s = g->AddComponent<Slider>();
    s->fillRect = fill->GetComponent<RectTransform>();
    s->handleRect = handle->GetComponent<RectTransform>();
    std::vector<float> values;
    s->onValueChanged.AddListener([&](float v) { values.push_back(v); });

    // The press already sets the value, before any drag: (260 - 160) / 400 = 0.25.
    frame({touch(TouchPhase::Began, {260, 640})});
    EXPECT_NEAR(s->value(), 0.25f, 1e-3f);
    frame({touch(TouchPhase::Moved, {460, 640})});
    EXPECT_NEAR(s->value(), 0.75f, 1e-3f);
    // Past the right end of the track the value is held at the maximum.
    frame({touch(TouchPhase::Moved, {700, 640})});
    EXPECT_FLOAT_EQ(s->value(), 1);
    frame({touch(TouchPhase::Ended, {700, 640})});
    // Press and two moves changed the value; the release at the same place must not report it
    // again.
    EXPECT_EQ(values.size(), 3u);
    EXPECT_FLOAT_EQ(s->fillRect->anchorMax().x, 1);

    s->SetValue(0.5f);
    EXPECT_FLOAT_EQ(s->handleRect->anchorMin().x, 0.5f);
    // Corners 0 and 2 are opposite each other, so their mean x is the handle's centre: 160 + 0.5 *
    // 400 = 360.
    auto corners = s->handleRect->GetWorldCorners();
    EXPECT_NEAR((corners[0].x + corners[2].x) / 2, 360, 1e-3f);

    s->minValue = 0;
    s->maxValue = 10;
    s->wholeNumbers = true;
    // (300 - 160) / 400 = 0.35 of the range 0 to 10 is 3.5, which whole numbers turn into 4.
    tap({300, 640}); // 35 % along
    EXPECT_FLOAT_EQ(s->value(), 4);
}

// A slider in a row does not share its drag with the list, unlike a row that handles drags. The
// gesture goes up as far as it goes sideways, so a shared drag would have scrolled the content.
TEST_F(EventSystemTest, SliderInsideAListKeepsTheDragToItself)
{
    std::vector<GameObject*> rows;
    ScrollRect* sr = list(20, &rows);
    GameObject* g = make("Bar", &rows[0]->transform(), {0.5f, 0.5f}, {0, 0}, {300, 40});
    g->AddComponent<Image>();
    Slider* s = g->AddComponent<Slider>();
    frame();
    dragGesture(firstRow, firstRow + Vector2(100, 100), 5);
    EXPECT_FLOAT_EQ(sr->content->anchoredPosition().y, 0);
    // The bar is 300 wide around x 360, so the drag ends 100 right of its middle: 0.5 + 100 / 300,
    // about 0.833.
    EXPECT_NEAR(s->value(), 0.5f + 100.0f / 300, 1e-3f);
}

// What is reported is the id from the link tag, not the visible words.
TEST_F(EventSystemTest, ClickOnALinkReportsItsId)
{
    GameObject* g = make("Policy", nullptr, {0.5f, 0.5f}, {0, 0}, {700, 60});
    // The label is 700 wide and spans x 10 to 710, while its centred words lie around 360. A tap
    // at 30 hits the label but no link, so two taps give one id.
    Text* t = g->AddComponent<Text>();
    t->text = "<link=\"privacy_policy\">PRIVACY POLICY</link>";
    t->alignment = TextAnchor::MiddleCenter;
    std::vector<std::string> ids;
    t->onLinkClicked.push_back([&](const std::string& id) { ids.push_back(id); });
    tap({360, 640});
    tap({30, 640}); // on the label, away from the words
    EXPECT_EQ(ids, (std::vector<std::string>{"privacy_policy"}));
}

} // namespace platform::testing
