// The layout rule by window: size class, scale and canvas for phones, landscape and desktop windows,
// and the switch that re-places a screen's parts when a live resize crosses a class.
#include "UITestSupport.h"

#include "platform/ui/LayoutSwitch.h"
#include "platform/ui/ScreenLayout.h"

namespace platform::testing {

namespace {

class ScreenLayoutTest : public UITest {};

} // namespace

TEST(ScreenLayout, SizeClassScaleAndCanvasByWindow)
{
    struct Case {
        int w, h;
        SizeClass sizeClass;
        float scale;
        Vector2 canvas;
    };
    for (const Case& c : std::vector<Case>{
             // Phones and windows not clearly wider than tall keep the 720×1280 design fitted.
             {720, 1280, SizeClass::Phone, 1, {720, 1280}},
             {1080, 2400, SizeClass::Phone, 1.5f, {720, 1600}},
             {360, 640, SizeClass::Phone, 0.5f, {720, 1280}},
             {1000, 1000, SizeClass::Phone, 1000 / 1280.0f, {1280, 1280}},
             {1440, 1280, SizeClass::Phone, 1, {1440, 1280}},
             // Landscape: 900 units tall, at least 1440 wide.
             {1280, 720, SizeClass::Landscape, 0.8f, {1600, 900}},
             {2400, 720, SizeClass::Landscape, 0.8f, {3000, 900}},
             {1000, 800, SizeClass::Landscape, 1000 / 1440.0f, {1440, 1152}},
             {640, 360, SizeClass::Landscape, 0.4f, {1600, 900}},
             // Desktop: from 900 pixels tall, 1080 units tall, at least 1600 wide.
             {1920, 1080, SizeClass::Desktop, 1, {1920, 1080}},
             {2560, 1440, SizeClass::Desktop, 1440 / 1080.0f, {1920, 1080}},
             {1440, 900, SizeClass::Desktop, 900 / 1080.0f, {1728, 1080}},
             {1300, 1000, SizeClass::Desktop, 1300 / 1600.0f, {1600, 1230.769f}},
         }) {
        const ScreenLayout layout = ScreenLayout::For(Vector2(c.w, c.h));
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_EQ(layout.sizeClass, c.sizeClass) << what;
        EXPECT_NEAR(layout.scale, c.scale, 1e-4f) << what;
        EXPECT_NEAR(layout.canvasSize.x, c.canvas.x, 0.01f) << what;
        EXPECT_NEAR(layout.canvasSize.y, c.canvas.y, 0.01f) << what;
        // The canvas always covers the window exactly.
        EXPECT_NEAR(layout.canvasSize.x * layout.scale, c.w, 0.01f) << what;
        EXPECT_NEAR(layout.canvasSize.y * layout.scale, c.h, 0.01f) << what;
        EXPECT_EQ(layout.wide(), c.sizeClass != SizeClass::Phone) << what;
    }
}

TEST_F(ScreenLayoutTest, TheCanvasFollowsTheRuleAndAWindowOfNothingStaysUsable)
{
    Canvas::SetScreenSize(1280, 720);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.8f);
    EXPECT_NEAR(canvas->size().x, 1600, 0.01f);
    EXPECT_EQ(ScreenLayout::Current().sizeClass, SizeClass::Landscape);
    EXPECT_NEAR(Canvas::ScreenToCanvasPoint({640, 360}).x, 800, 0.01f);
    // A minimised window reports next to nothing: the scale stays positive and finite.
    Canvas::SetScreenSize(0, 0);
    EXPECT_GT(canvas->scaleFactor(), 0);
    EXPECT_TRUE(std::isfinite(canvas->size().x));
}

TEST_F(ScreenLayoutTest, APartGetsItsWidePlacingAndBackItsPhonePlacingExactlyOverManyResizes)
{
    GameObject* panel = make("Panel", nullptr, {0.5f, 0.5f}, {0, -300}, {600, 900});
    panel->transform().localScale = Vector3(1, 1, 1);
    RectTransform* rect = RectTransform::Of(*panel);
    const RectPlacement phone = RectPlacement::Of(*rect);
    int placings = 0;
    LayoutSwitch& layout = LayoutSwitch::On(*canvasObject);
    layout.Wide(*rect, [](RectTransform& r, const ScreenLayout& l) {
        r.SetAnchors({0, 0}, {0, 0});
        r.SetAnchoredPosition(r.anchoredPosition() + Vector2(400, 600));
        r.SetSizeDelta({1200, l.sizeClass == SizeClass::Desktop ? 800.0f : 700.0f});
    });
    layout.Then([&](const ScreenLayout&) { ++placings; });
    EXPECT_EQ(placings, 1);

    struct Window {
        int w, h;
        bool wide;
        float height;
    };
    const std::vector<Window> windows{
        {1280, 720, true, 700},   {720, 1280, false, 900}, {1920, 1080, true, 800},
        {1280, 720, true, 700},   {1280, 800, true, 700},  {720, 1280, false, 900},
        {1080, 1920, false, 900}, {1920, 1080, true, 800}, {720, 1280, false, 900}};
    int changes = 0;
    SizeClass last = SizeClass::Phone;
    for (int round = 0; round < 20; ++round)
        for (const Window& w : windows) {
            Canvas::SetScreenSize(w.w, w.h);
            const SizeClass now = ScreenLayout::Current().sizeClass;
            changes += now != last;
            last = now;
            frame();
            EXPECT_FLOAT_EQ(rect->sizeDelta().y, w.height) << w.w << "x" << w.h;
            EXPECT_EQ(rect->anchorMin(), w.wide ? Vector2(0, 0) : Vector2(0.5f, 0.5f));
            EXPECT_EQ(rect->anchoredPosition(), w.wide ? Vector2(400, 300) : Vector2(0, -300));
        }
    // One placing a change of class, none for a resize within a class.
    EXPECT_EQ(placings, 1 + changes);
    const RectPlacement back = RectPlacement::Of(*rect);
    EXPECT_EQ(back.anchorMin, phone.anchorMin);
    EXPECT_EQ(back.anchorMax, phone.anchorMax);
    EXPECT_EQ(back.pivot, phone.pivot);
    EXPECT_EQ(back.position, phone.position);
    EXPECT_EQ(back.size, phone.size);
    // Nothing piles up: the switch holds its one part and one placing however often the window turns.
    EXPECT_EQ(canvasObject->GetComponents<LayoutSwitch>().size(), 1u);
}

TEST_F(ScreenLayoutTest, AnInactiveScreenCatchesUpWhenItShowsAndAGonePartIsSkipped)
{
    GameObject* screen = make("Screen", nullptr, {0.5f, 0.5f}, {0, 0}, {600, 600});
    GameObject* part = make("Part", &screen->transform(), {0.5f, 0.5f}, {0, 100}, {100, 100});
    GameObject* gone = make("Gone", &screen->transform(), {0.5f, 0.5f}, {0, 0}, {100, 100});
    LayoutSwitch::On(*screen)
        .Wide(*RectTransform::Of(*part),
              [](RectTransform& r, const ScreenLayout&) {
                  r.SetAnchoredPosition({300, 0});
              })
        .Wide(*RectTransform::Of(*gone), [](RectTransform& r, const ScreenLayout&) {
            r.SetAnchoredPosition({-300, 0});
        });
    screen->SetActive(false);
    GameObject::Destroy(gone);
    frame();
    Canvas::SetScreenSize(1280, 720);
    frame();
    EXPECT_EQ(RectTransform::Of(*part)->anchoredPosition(), Vector2(0, 100)); // hidden: not yet
    screen->SetActive(true);
    frame();
    EXPECT_EQ(RectTransform::Of(*part)->anchoredPosition(), Vector2(300, 0));
}

} // namespace platform::testing
