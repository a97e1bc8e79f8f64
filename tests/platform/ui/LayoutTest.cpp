// RectTransform and Canvas: anchors, pivots, stretching, nested scale, canvas scaling, group alpha
// and the image meshes that end up in the draw list.
#include "UITestSupport.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"

#include <cmath>

namespace platform::testing {

namespace {

// Checks where rectangles end up and what geometry they produce, on a canvas whose reference area
// is 720×1280 units with y pointing up. The first tests read world corners back from RectTransform
// after setting anchors, pivots, offsets and scales. The later ones build a draw list for a given
// window size and inspect its vertices, indices, commands and clip rectangles. Expected positions
// are in canvas units for corners and in window pixels for the draw list, so a 360×640 window
// halves them.
class LayoutTest : public UITest {
protected:
    static void expectNear(Vector3 a, Vector2 b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
    }
};

// Adds up half the absolute cross product of each triangle, so winding does not matter, but
// overlapping triangles would count twice. Both first and count are in indices, and count must be
// a multiple of three; a count of 0 gives an area of 0.
float triangleArea(const UIDrawList& l, size_t first, size_t count)
{
    float area = 0;
    for (size_t i = first; i < first + count; i += 3) {
        const UIVertex& a = l.vertices[l.indices[i]];
        const UIVertex& b = l.vertices[l.indices[i + 1]];
        const UIVertex& c = l.vertices[l.indices[i + 2]];
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return area;
}

} // namespace

TEST_F(LayoutTest, PointAnchorsAndPivotsPlaceTheRectangle)
{
    struct Case {
        Vector2 anchor, pivot, position, size;
        Vector2 bottomLeft; // expected, canvas units
    };
    // The bottom-left corner is anchor × canvas size + position − pivot × size. In the third row
    // that is (720, 1280) − (10, 20) − (100, 50) = (610, 1210).
    for (const Case& c : std::vector<Case>{
             {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {310, 615}},
             {{0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}},
             {{1, 1}, {1, 1}, {-10, -20}, {100, 50}, {610, 1210}},
             {{0, 1}, {0, 1}, {0, 0}, {200, 100}, {0, 1180}},
             {{0.5f, 0}, {0.5f, 0}, {0, 30}, {60, 60}, {330, 30}},
         }) {
        GameObject* g = make("Box", nullptr, c.anchor, c.position, c.size, c.pivot);
        auto corners = g->GetComponent<RectTransform>()->GetWorldCorners();
        // Corner 0 is the bottom-left and corner 2 the diagonally opposite top-right, so these two
        // fix the whole unrotated rectangle.
        expectNear(corners[0], c.bottomLeft);
        expectNear(corners[2], c.bottomLeft + c.size);
    }
}

TEST_F(LayoutTest, StretchFollowsTheParentAndOffsetsInset)
{
    // Centred on (360, 640), the panel spans x 160 to 560 and y 490 to 790, which is where the
    // corner numbers below start from.
    GameObject* panel = make("Panel", nullptr, {0.5f, 0.5f}, {0, 0}, {400, 300});
    GameObject* fill = GameObject::Create("Fill", &panel->transform());
    RectTransform* rt = RectTransform::Of(*fill);
    // The first pair insets the left and bottom edges, the second the right and top, so the width
    // loses 10 + 30 and the height 20 + 40.
    rt->Stretch({10, 20}, {30, 40});
    Rect r = rt->rect();
    EXPECT_FLOAT_EQ(r.width, 400 - 40);
    EXPECT_FLOAT_EQ(r.height, 300 - 60);
    auto corners = rt->GetWorldCorners();
    expectNear(corners[0], {160 + 10, 490 + 20});
    expectNear(corners[2], {560 - 30, 790 - 40});
    EXPECT_NEAR(rt->offsetMin().x, 10, 1e-3f);
    // offsetMax is measured from the parent's top-right corner, so an inset of 40 reads back as
    // −40.
    EXPECT_NEAR(rt->offsetMax().y, -40, 1e-3f);

    // The parent grows: the stretched child grows with it and keeps its insets.
    panel->GetComponent<RectTransform>()->SetSizeDelta({500, 300});
    EXPECT_FLOAT_EQ(rt->rect().width, 460);
    // With both offsets at zero the child matches its parent, now 500 wide: 360 ± 250 gives 110
    // and 610.
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
    expectNear(rt->GetWorldCorners()[0], {110, 490});
    expectNear(rt->GetWorldCorners()[2], {610, 790});
}

TEST_F(LayoutTest, NestedScaleMultipliesAndRotationTurnsCorners)
{
    GameObject* outer = make("Outer", nullptr, {0.5f, 0.5f}, {0, 0}, {200, 200});
    outer->transform().localScale = {2, 2, 1};
    GameObject* inner =
        make("Inner", outer == nullptr ? nullptr : &outer->transform(), {1, 1}, {-25, -25}, {50, 50});
    // Inner's own scale shrinks it around its pivot and leaves its offset alone. The parent's
    // corner is 100 units from the centre, and the anchored −25 makes that 75.
    inner->transform().localScale = {0.5f, 0.5f, 1};
    // Inner's centre sits 75 units right and up of outer's centre, doubled by outer's scale.
    auto c = inner->GetComponent<RectTransform>()->GetWorldCorners();
    expectNear(c[0], {360 + 150 - 25, 640 + 150 - 25}); // 50 units × 0.5 × 2 = 50 wide
    expectNear(c[2], {360 + 150 + 25, 640 + 150 + 25});

    GameObject* spun = make("Spun", nullptr, {0.5f, 0.5f}, {0, 0}, {100, 20});
    spun->transform().SetLocalEulerAngles({0, 0, 90});
    auto s = spun->GetComponent<RectTransform>()->GetWorldCorners();
    // The corner starts at (−50, −10) from the centre; a quarter turn counterclockwise takes it to
    // (10, −50), hence (370, 590).
    expectNear(s[0], {370, 590}); // bottom-left of the rectangle now at the lower right
}

TEST_F(LayoutTest, LocalPositionAndAnchoredPositionStayInStep)
{
    GameObject* g = make("Star", nullptr, {0, 1}, {50, -50}, {40, 40});
    RectTransform* rt = g->GetComponent<RectTransform>();
    // Canvas children live in the canvas's centred space: top-left anchor is (-360, 640).
    EXPECT_FLOAT_EQ(g->transform().localPosition.x, -360 + 50);
    EXPECT_FLOAT_EQ(g->transform().localPosition.y, 640 - 50);
    // A tween moving the Transform moves the anchored position too.
    g->transform().localPosition.x += 100;
    EXPECT_FLOAT_EQ(rt->anchoredPosition().x, 150);
    // A wider window keeps the star at its corner.
    Canvas::SetScreenSize(1440, 1280);
    Canvas::UpdateLayout();
    EXPECT_FLOAT_EQ(rt->anchoredPosition().x, 150);
    expectNear(rt->GetWorldCorners()[0], {150 - 20, 1280 - 50 - 20});
}

TEST_F(LayoutTest, CanvasKeepsTheReferenceAreaVisible)
{
    struct Case {
        int w, h;
        float scale;
        Vector2 size;
    };
    // In each row the scale is the smaller of width / 720 and height / 1280, and the canvas size
    // is the window divided by it. For 1080×1280 that is min(1.5, 1) = 1, so the spare width
    // becomes extra canvas units instead of cropping the height.
    for (const Case& c : std::vector<Case>{{720, 1280, 1, {720, 1280}},
                                           {360, 640, 0.5f, {720, 1280}},
                                           {1440, 1280, 1, {1440, 1280}},
                                           {720, 2560, 1, {720, 2560}},
                                           {1080, 1280, 1, {1080, 1280}},
                                           {1080, 1920, 1.5f, {720, 1280}}}) {
        Canvas::SetScreenSize(c.w, c.h);
        EXPECT_FLOAT_EQ(canvas->scaleFactor(), c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(canvas->size().x, c.size.x);
        EXPECT_FLOAT_EQ(canvas->size().y, c.size.y);
    }
    Canvas::SetScreenSize(360, 640);
    // At a scale of 0.5, window pixel (180, 320) divides out to canvas unit (360, 640).
    EXPECT_EQ(canvas->ScreenToCanvas({180, 320}), Vector2(360, 640));
}

TEST_F(LayoutTest, DrawListIsInWindowPixelsAndFollowsChildOrderAndSortOrder)
{
    GameObject* back = make("Back", nullptr, {0, 0}, {0, 0}, {100, 100}, {0, 0});
    back->AddComponent<Image>()->color = Color(1, 0, 0);
    GameObject* front = make("Front", nullptr, {0, 0}, {50, 50}, {100, 100}, {0, 0});
    front->AddComponent<Image>()->color = Color(0, 1, 0);

    GameObject* overlayObject = GameObject::Create("Overlay");
    overlayObject->AddComponent<Canvas>()->sortingOrder = 5;
    GameObject* top = make("Top", &overlayObject->transform(), {1, 1}, {0, 0}, {10, 10}, {1, 1});
    top->AddComponent<Image>()->color = Color(0, 0, 1);
    canvas->sortingOrder = 0;

    const UIDrawList& list = Canvas::BuildDrawList(360, 640); // half scale
    // Three images give four vertices each, in drawing order: back starts at 0, front at 4, and
    // the overlay's image at 8 because its canvas sorts after this one.
    ASSERT_EQ(list.vertices.size(), 12u);
    EXPECT_FLOAT_EQ(list.vertices[0].r, 1);
    EXPECT_FLOAT_EQ(list.vertices[4].g, 1);
    EXPECT_FLOAT_EQ(list.vertices[8].b, 1);
    EXPECT_FLOAT_EQ(list.vertices[4].x, 25); // 50 units at 0.5 pixels a unit
    // Vertex 2 of a quad is its top-right corner, which here is pinned to the top-right corner of
    // the window.
    EXPECT_FLOAT_EQ(list.vertices[8 + 2].x, 360);
    EXPECT_FLOAT_EQ(list.vertices[8 + 2].y, 640);
    ASSERT_EQ(list.commands.size(), 1u); // untextured quads batch into one command
    // Each quad is two triangles, so 3 × 6 = 18 indices.
    EXPECT_EQ(list.commands[0].indexCount, 18u);

    // Earlier siblings are drawn first and so lie underneath; the green image now leads the list.
    front->transform().SetAsFirstSibling();
    const UIDrawList& swapped = Canvas::BuildDrawList(360, 640);
    EXPECT_FLOAT_EQ(swapped.vertices[0].g, 1);

    // Sorting order between canvases outranks the order inside them: −1 comes before 0, so the
    // blue overlay image moves to the start.
    overlayObject->GetComponent<Canvas>()->sortingOrder = -1;
    const UIDrawList& resorted = Canvas::BuildDrawList(360, 640);
    EXPECT_FLOAT_EQ(resorted.vertices[0].b, 1);

    back->SetActive(false);
    EXPECT_EQ(Canvas::BuildDrawList(360, 640).vertices.size(), 8u);
}

TEST_F(LayoutTest, GroupAlphaMultipliesDownTheHierarchy)
{
    GameObject* panel = make("Panel", nullptr, {0.5f, 0.5f}, {0, 0}, {300, 300});
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* inner = make("Inner", &panel->transform(), {0.5f, 0.5f}, {0, 0}, {100, 100});
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Image* img = inner->AddComponent<Image>();
    img->color = Color(1, 1, 1, 0.8f);

    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*inner), 0.25f);
    const UIDrawList& list = Canvas::BuildDrawList(720, 1280);
    ASSERT_EQ(list.vertices.size(), 4u);
    // The image's own alpha joins the product: 0.8 × 0.5 × 0.5 = 0.2. Once the inner group ignores
    // its parents, only 0.8 × 0.5 = 0.4 is left.
    EXPECT_FLOAT_EQ(list.vertices[0].a, 0.2f);

    inner->GetComponent<CanvasGroup>()->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(Canvas::BuildDrawList(720, 1280).vertices[0].a, 0.4f);

    // The inner group must listen to its parents again, or the panel's zero alpha would not reach
    // the image.
    panel->GetComponent<CanvasGroup>()->alpha = 0; // hidden groups cost nothing
    inner->GetComponent<CanvasGroup>()->ignoreParentGroups = false;
    EXPECT_TRUE(Canvas::BuildDrawList(720, 1280).vertices.empty());
}

TEST_F(LayoutTest, RadialFillSweepsTheRightShare)
{
    GameObject* ring = make("Ring", nullptr, {0, 0}, {0, 0}, {200, 100}, {0, 0});
    Image* img = ring->AddComponent<Image>();
    img->type = Image::Type::Filled;
    img->fillMethod = Image::FillMethod::Radial360;
    img->fillOrigin = Image::Origin360Top;

    struct Case {
        float amount;
        float areaShare;
    };
    // The rectangle is deliberately not square. An eighth is the triangle (100, 50), (100, 100),
    // (200, 100), whose area of 2500 is 0.125 × 20000, so the sweep follows the rectangle's
    // proportions; a true 45° ray would reach the top edge at x 150 and cover only 1250.
    for (const Case& c :
         std::vector<Case>{{0, 0}, {0.25f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.75f}, {1, 1}, {0.125f, 0.125f}}) {
        img->fillAmount = c.amount;
        const UIDrawList& list = Canvas::BuildDrawList(720, 1280);
        // An empty fill may produce no command at all, so commands[0] is read only when there is
        // one.
        size_t count = list.commands.empty() ? 0 : list.commands[0].indexCount;
        EXPECT_NEAR(triangleArea(list, 0, count), 200 * 100 * c.areaShare, 1.0f) << c.amount;
    }
    // Clockwise from the top, an eighth ends at the top-right corner; a quarter fills the upper right.
    img->fillAmount = 0.125f;
    const UIDrawList& eighth = Canvas::BuildDrawList(720, 1280);
    ASSERT_EQ(eighth.indices.size(), 3u);
    EXPECT_FLOAT_EQ(eighth.vertices[eighth.indices[2]].x, 200);
    EXPECT_FLOAT_EQ(eighth.vertices[eighth.indices[2]].y, 100);
    img->fillAmount = 0.25f;
    for (const UIVertex& v : Canvas::BuildDrawList(720, 1280).vertices) {
        // The rectangle's centre is (100, 50), so no vertex of the clockwise quarter may lie left
        // of it or below it.
        EXPECT_GE(v.x, 100 - 1e-3f);
        EXPECT_GE(v.y, 50 - 1e-3f);
    }
    img->fillClockwise = false; // now the upper left
    for (const UIVertex& v : Canvas::BuildDrawList(720, 1280).vertices)
        EXPECT_LE(v.x, 100 + 1e-3f);
}

TEST_F(LayoutTest, HorizontalFillAndSlicedImages)
{
    GameObject* bar = make("Bar", nullptr, {0, 0}, {0, 0}, {400, 20}, {0, 0});
    Image* img = bar->AddComponent<Image>();
    img->sprite = Sprite::FromTexture(Texture2D::Solid(8, 8, 0xFFFFFFFF));
    img->type = Image::Type::Filled;
    img->fillMethod = Image::FillMethod::Horizontal;
    img->fillAmount = 0.3f;
    const UIDrawList& list = Canvas::BuildDrawList(720, 1280);
    ASSERT_EQ(list.vertices.size(), 4u);
    // 0.3 of 400 is 120. The texture coordinate is cut at the same fraction, so the sprite is
    // cropped and not squeezed into the shorter bar.
    EXPECT_FLOAT_EQ(list.vertices[2].x, 120);
    EXPECT_FLOAT_EQ(list.vertices[2].u, 0.3f);
    img->fillOrigin = Image::Right;
    // Filling from the right keeps the right edge at 400, so the left edge moves to 400 − 120 =
    // 280.
    EXPECT_FLOAT_EQ(Canvas::BuildDrawList(720, 1280).vertices[0].x, 280);

    img->type = Image::Type::Sliced;
    img->sprite->borderLeft = img->sprite->borderRight = 2;
    img->sprite->borderTop = img->sprite->borderBottom = 2;
    const UIDrawList& sliced = Canvas::BuildDrawList(720, 1280);
    // The borders split the image into a 3×3 grid, and each cell is a quad with its own four
    // vertices.
    EXPECT_EQ(sliced.vertices.size(), 9u * 4u);
    EXPECT_FLOAT_EQ(sliced.vertices[4 + 0].x, 2); // the middle column starts after the border
}

TEST_F(LayoutTest, MaskClipsChildrenToTheViewport)
{
    GameObject* viewport = make("Viewport", nullptr, {0, 0}, {100, 200}, {300, 400}, {0, 0});
    viewport->AddComponent<RectMask2D>();
    GameObject* row = make("Row", &viewport->transform(), {0, 0}, {0, 0}, {300, 100}, {0, 0});
    row->AddComponent<Image>();
    const UIDrawList& list = Canvas::BuildDrawList(360, 640);
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_TRUE(list.commands[0].clip);
    // The clip rectangle is in window pixels, so the viewport at (100, 200) of size 300×400 is
    // halved throughout.
    EXPECT_FLOAT_EQ(list.commands[0].clipX, 50);
    EXPECT_FLOAT_EQ(list.commands[0].clipY, 100);
    EXPECT_FLOAT_EQ(list.commands[0].clipW, 150);
    EXPECT_FLOAT_EQ(list.commands[0].clipH, 200);

    // A row scrolled fully out of the viewport draws nothing and takes no touches.
    row->GetComponent<RectTransform>()->SetAnchoredPosition({0, 500});
    EXPECT_TRUE(Canvas::BuildDrawList(360, 640).vertices.empty());
    EXPECT_FALSE(EventSystem::Raycast({100, 400}).isValid());
}

} // namespace platform::testing
