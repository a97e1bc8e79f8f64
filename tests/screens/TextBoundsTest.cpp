// The text-bounds check itself, on a canvas built by hand: a text that fits passes, and each kind of
// breach is found and named: past its box, off the screen, cut by a mask, under a later graphic of
// its own layer; a dialog over it, a see-through picture and a row scrolled partly out are not.
#include "TextBounds.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/device/Resources.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

class TextBoundsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        World::Clear();
        Canvas::SetScreenSize(720, 1280);
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        layer = object("Layer", &canvas->transform(), {360, 640}, {720, 1280});
    }
    void TearDown() override { World::Clear(); }

    static GameObject* object(const char* name, Transform* parent, Vector2 centre, Vector2 size)
    {
        GameObject* g = GameObject::Create(name, parent);
        // Centres are in the parent's own units, from its lower-left corner.
        RectTransform::Of(*g)->Place({0, 0}, {0.5f, 0.5f}, centre, size);
        return g;
    }
    static Text* label(const char* name, Transform* parent, Vector2 centre, Vector2 size, const char* words)
    {
        Text* t = object(name, parent, centre, size)->AddComponent<Text>();
        t->text = words;
        t->fontSize = 28;
        t->wrap = false;
        t->alignment = TextAnchor::MiddleCenter;
        return t;
    }
    static Image* plate(const char* name, Transform* parent, Vector2 centre, Vector2 size)
    {
        return object(name, parent, centre, size)->AddComponent<Image>();
    }
    // A 300-high scroll view centred at `y` whose one row sits across its top edge, half scrolled out.
    void listWithARowOnItsTop(float y)
    {
        GameObject* view = object("List", &layer->transform(), {360, y}, {400, 300});
        view->AddComponent<RectMask2D>();
        GameObject* content = object("Content", &view->transform(), {200, 150}, {400, 300});
        view->AddComponent<ScrollRect>()->content = RectTransform::Of(*content);
        GameObject* row = object("Row", &content->transform(), {200, 300}, {400, 80});
        label("Title", &row->transform(), {200, 40}, {380, 60}, "Morning Lanterns");
    }
    std::vector<screens::Breach> breaches()
    {
        int checked = 0;
        auto found = screens::FindBreaches(720, 1280, checked);
        EXPECT_GT(checked, 0);
        return found;
    }

    GameObject* canvas = nullptr;
    GameObject* layer = nullptr;
};

} // namespace

TEST_F(TextBoundsTest, EachKindOfBreachIsFoundAndNamed)
{
    struct Case {
        const char* name;
        std::function<void(TextBoundsTest&)> build;
        const char* breach; // the start of the one breach expected; empty: none
    };
    const std::vector<Case> cases{
        {"a word in a wide box",
         [](TextBoundsTest& t) {
             label("Word", &t.layer->transform(), {360, 640}, {300, 60}, "Play");
         },
         ""},
        {"a sentence in a narrow box",
         [](TextBoundsTest& t) {
             label("Word", &t.layer->transform(), {360, 640}, {120, 60}, "The lanterns burned all night");
         },
         "past its box"},
        {"the same sentence cut with an ellipsis",
         [](TextBoundsTest& t) {
             label("Word", &t.layer->transform(), {360, 640}, {120, 60}, "The lanterns burned all night")
                 ->ellipsis = true;
         },
         ""},
        {"a box hanging off the right edge",
         [](TextBoundsTest& t) {
             label("Word", &t.layer->transform(), {740, 640}, {300, 60}, "Play the song")->alignment =
                 TextAnchor::MiddleRight;
         },
         "off the screen"},
        {"a box larger than the mask over it",
         [](TextBoundsTest& t) {
             GameObject* window = object("Window", &t.layer->transform(), {360, 640}, {100, 60});
             window->AddComponent<RectMask2D>();
             label("Word", &window->transform(), {50, 30}, {300, 60}, "Play the song");
         },
         "cut by a mask"},
        {"a badge drawn over the name",
         [](TextBoundsTest& t) {
             label("Name", &t.layer->transform(), {360, 640}, {400, 60}, "Drumfeather");
             plate("Badge", &t.layer->transform(), {360, 640}, {40, 40});
         },
         "under Canvas/Layer/Badge"},
        {"a badge drawn under the name",
         [](TextBoundsTest& t) {
             plate("Badge", &t.layer->transform(), {360, 640}, {40, 40});
             label("Name", &t.layer->transform(), {360, 640}, {400, 60}, "Drumfeather");
         },
         ""},
        {"a dialog over the name, a layer of its own",
         [](TextBoundsTest& t) {
             label("Name", &t.layer->transform(), {360, 640}, {400, 60}, "Drumfeather");
             GameObject* dialog = object("Dialog", &t.canvas->transform(), {360, 640}, {720, 1280});
             plate("Dim", &dialog->transform(), {360, 640}, {720, 1280});
         },
         ""},
        {"a see-through picture over the name",
         [](TextBoundsTest& t) {
             label("Name", &t.layer->transform(), {360, 640}, {400, 60}, "Drumfeather");
             Image* cover = plate("Cover", &t.layer->transform(), {360, 640}, {40, 40});
             cover->sprite = Sprite::FromTexture(Texture2D::Solid(4, 4, 0xFFFFFF00));
         },
         ""},
        {"a list row scrolled half out of its viewport",
         [](TextBoundsTest& t) { t.listWithARowOnItsTop(640); }, ""},
        // The viewport's lower half lies below the screen; the row on its top edge is on the screen.
        {"a list whose viewport runs off the screen", [](TextBoundsTest& t) { t.listWithARowOnItsTop(0); },
         "in a list whose viewport runs off the screen"},
    };
    Resources::SetAssetsPath(std::string(TAMBREL_SOURCE_DIR) + "/assets");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.build(*this);
        const std::vector<screens::Breach> found = breaches();
        if (std::string(c.breach).empty()) {
            EXPECT_TRUE(found.empty()) << screens::Describe(found);
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << screens::Describe(found);
        EXPECT_EQ(found[0].what.rfind(c.breach, 0), 0u) << found[0].what;
    }
    Resources::SetAssetsPath("");
}

TEST_F(TextBoundsTest, TheInkIsWhatIsDrawnAfterTheEllipsis)
{
    Text* t = label("Word", &layer->transform(), {360, 640}, {200, 60}, "The lanterns burned all night long");
    t->ellipsis = true;
    EXPECT_TRUE(breaches().empty());
    const Rect ink = t->drawnInk();
    EXPECT_GT(ink.width, 100);
    EXPECT_LE(ink.width, 200);
    // The letters sit inside the line: lower than the box is high, above its bottom.
    EXPECT_GT(ink.height, 10);
    EXPECT_LT(ink.height, 60);
}
