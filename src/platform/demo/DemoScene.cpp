// DemoScene: builds the showcase. Scene values sit at the top; the small behaviours that move it
// (spinning shapes, a light drifting through a palette) are local to this file.
#include "platform/demo/DemoScene.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

namespace {

// Scene values.
constexpr float kShapeHeight = 4.2f; // world y of the row of shapes, in the window's top quarter
// World z of the row of shapes. Smaller values are nearer the viewer: the sparks sit at 9.5, in
// front of the row, and the smoke at 10.8, behind it.
constexpr float kShapeDepth = 10;
constexpr int kRows = 100;
// Distance from one row's top to the next. The row images are 4 units shorter, which leaves the
// gap between them.
constexpr float kRowHeight = 44;
// LightCycle wraps by this array's size, so an added colour only lengthens the cycle, now 4 × 3 =
// 12 seconds. The first entry is also the sun's starting colour.
const std::array<Color, 4> kLightPalette{Color(1, 0.95f, 0.85f), Color(1, 0.75f, 0.6f),
                                         Color(0.75f, 0.85f, 1), Color(0.9f, 1, 0.8f)};
constexpr float kLightStep = 3; // seconds per palette colour

struct LanguageName {
    const char* code;
    const char* name;
};
// The app's languages, each named in its own language.
const std::array<LanguageName, 15> kLanguages{{
    {"en", "English"},
    {"es", "Español"},
    {"fr", "Français"},
    {"ru", "Русский"},
    {"vi", "Tiếng Việt"},
    {"ko", "한국어"},
    {"ja", "日本語"},
    {"cs", "Čeština"},
    {"de", "Deutsch"},
    {"hr", "Hrvatski"},
    {"id", "Bahasa Indonesia"},
    {"it", "Italiano"},
    {"zh", "中文"},
    {"th", "ภาษาไทย"},
    {"lo", "ພາສາລາວ"},
}};

// Turns its object by a fixed rate per axis, scaled by a speed that the panel's slider writes into
// every spinner at once. A speed of 0 holds the shape where it is.
class Spinner : public Behaviour {
public:
    Vector3 degreesPerSecond{0, 40, 0};
    // Must agree with the slider's starting value and its "1.0x" label, because the slider is set
    // up without notifying its listener.
    float speed = 1;
    // Scaling by the frame time keeps the rate the same at any frame rate: 40 degrees per second
    // over a 0.02 s frame turns the shape 0.8 degrees.
    void Update() override { transform().Rotate(degreesPerSecond * (speed * Time::deltaTime)); }
};

// The light eases toward the next palette colour every few seconds.
class LightCycle : public Behaviour {
public:
    void Update() override
    {
        Light* light = gameObject().GetComponent<Light>();
        if (!light)
            return;
        // Time 7 gives 7 / 3 = 2.33, cut to entry 2; time 12 gives 4, which wraps to entry 0.
        const int index = static_cast<int>(Time::time / kLightStep) % static_cast<int>(kLightPalette.size());
        // Each frame closes a share of the remaining gap, so the change is quick at first and then
        // slows. At 60 frames a second the share is 1/30, and after the 3 seconds of a step about
        // 0.2% of the gap is left, so the next switch starts from nearly the exact colour.
        light->color =
            Color::Lerp(light->color, kLightPalette[static_cast<size_t>(index)], 2 * Time::deltaTime);
    }
};

// Base of every widget here: creates the object under its parent, then places its rectangle. With
// a top anchor and a top pivot, y is 0 at the parent's upper edge and goes negative downwards.
GameObject* uiObject(const char* name, Transform* parent, Vector2 anchor, Vector2 pivot, Vector2 position,
                     Vector2 size)
{
    GameObject* g = GameObject::Create(name, parent);
    RectTransform::Of(*g)->Place(anchor, pivot, position, size);
    return g;
}

Image* image(const char* name, Transform* parent, Vector2 anchor, Vector2 pivot, Vector2 position,
             Vector2 size, Color color)
{
    Image* img = uiObject(name, parent, anchor, pivot, position, size)->AddComponent<Image>();
    img->color = color;
    return img;
}

Text* label(Transform* parent, const std::string& text, int fontSize, Color color, TextAnchor alignment,
            Vector2 anchor, Vector2 pivot, Vector2 position, Vector2 size)
{
    Text* t = uiObject("Text", parent, anchor, pivot, position, size)->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = alignment;
    // Labels lie over the rows, the toggle and the text field, so they stay out of pointer hits
    // and the press reaches the graphic beneath.
    t->raycastTarget = false;
    return t;
}

// Makes a new material on each call, so changing one shape's colour leaves the others alone. The
// emission is 8% of the colour, which keeps a little of the shape's own hue on its unlit side.
std::shared_ptr<Material> lit(const char* name, Color c)
{
    auto m = std::make_shared<Material>(name, c);
    m->SetEmission(Color(c.r * 0.08f, c.g * 0.08f, c.b * 0.08f, 1));
    return m;
}

// Appends each shape's spinner to spinners and sets smoke. Both hand out borrowed pointers to
// components of scene objects, and buildPanel needs them filled in before it wires its listeners.
void build3D(std::vector<Spinner*>& spinners, ParticleSystem*& smoke)
{
    GameObject* camObject = GameObject::Create("Main Camera");
    camObject->tag = "MainCamera";
    auto* cam = camObject->AddComponent<Camera>();
    cam->fieldOfView = 60;
    auto sky = std::make_shared<Material>("Sky", Color(), ShaderKind::Gradient);
    // The sky colours come from DemoLayout, so checks on the screenshot compare against the same
    // values that are drawn.
    sky->SetColor("Color_Top", DemoLayout::skyTop);
    sky->SetColor("Color_Bottom", DemoLayout::skyBottom);
    camObject->AddComponent<Skybox>()->material = sky;

    GameObject* sun = GameObject::Create("Directional Light");
    sun->transform().SetLocalEulerAngles({40, 30, 0});
    sun->AddComponent<Light>()->color = kLightPalette[0];
    sun->AddComponent<LightCycle>();
    // This is a static setting rather than part of an object, so destroying the scene's objects
    // does not by itself undo it.
    RenderSettings::ambientLight = Color(0.38f, 0.40f, 0.50f);

    // One row of the table below: euler is the starting pose, spin the degrees per second handed
    // to the Spinner. Only x varies in position; height and depth are shared.
    struct Shape {
        PrimitiveType type;
        float x;
        Vector3 scale;
        Vector3 euler;
        Vector3 spin;
        Color color;
    };
    const std::array<Shape, 4> shapes{{
        {PrimitiveType::Cube, -2.15f, {0.8f, 0.8f, 0.8f}, {20, 35, 0}, {0, 45, 0}, Color::FromHex(0xE85D4A)},
        {PrimitiveType::Sphere, -0.72f, {1.0f, 1.0f, 1.0f}, {0, 0, 0}, {0, 30, 0}, Color::FromHex(0x4FC38A)},
        {PrimitiveType::Cylinder,
         0.72f,
         {0.7f, 0.45f, 0.7f},
         {25, 0, 15},
         {0, 60, 0},
         Color::FromHex(0xF2C14E)},
        {PrimitiveType::Pentagon,
         2.15f,
         {1.1f, 1.1f, 1.1f},
         {-70, 0, 0},
         {0, 50, 0},
         Color::FromHex(0x9B6BE8)},
    }};
    for (const Shape& s : shapes) {
        GameObject* g = CreatePrimitive(s.type, {}, nullptr, lit("Shape", s.color));
        g->transform().localPosition = Vector3(s.x, kShapeHeight, kShapeDepth);
        g->transform().localScale = s.scale;
        g->transform().SetLocalEulerAngles(s.euler);
        auto* spinner = g->AddComponent<Spinner>();
        spinner->degreesPerSecond = s.spin;
        spinners.push_back(spinner);
    }

    // A burst of sparks every two seconds between the shapes.
    GameObject* burstObject = GameObject::Create("Burst");
    burstObject->transform().localPosition = Vector3(0, kShapeHeight, kShapeDepth - 0.5f);
    auto* burst = burstObject->AddComponent<ParticleSystem>();
    // Only the burst at time 0 of each 2-second round emits, since the steady rate is 0. The
    // longest spark lives 1.6 seconds, so one burst has died out before the next.
    burst->duration = 2;
    burst->rateOverTime = 0;
    burst->bursts = {{0, 70}};
    burst->shape = ParticleShape::Sphere;
    burst->shapeRadius = 0.1f;
    burst->startLifetime = MinMax(0.9f, 1.6f);
    burst->startSpeed = MinMax(1.5f, 3.5f);
    burst->startSize = MinMax(0.1f, 0.24f);
    burst->startColor = Color(1, 0.85f, 0.4f, 1);
    burst->startColor2 = Color(1, 0.5f, 0.3f, 1);
    burst->randomBetweenColors = true;
    burst->gravityModifier = 0.25f;
    burst->drag = 0.6f;
    burst->colorOverLifetime = true;
    burst->blend = ParticleBlend::Additive;
    burst->simulationSpace = SimulationSpace::World;

    // Smoke drifting up from behind the cube.
    GameObject* smokeObject = GameObject::Create("Smoke");
    // The x repeats the cube's from the shape table; move both together.
    smokeObject->transform().localPosition = Vector3(-2.15f, kShapeHeight - 0.9f, kShapeDepth + 0.8f);
    // Tips the emitter's forward axis to point up, so the cone of smoke rises.
    smokeObject->transform().SetLocalEulerAngles({-90, 0, 0});
    smoke = smokeObject->AddComponent<ParticleSystem>();
    // With lifetimes averaging 2 seconds, 14 a second keeps about 28 puffs alive.
    smoke->rateOverTime = 14;
    smoke->shapeAngle = 15;
    smoke->shapeRadius = 0.3f;
    smoke->startLifetime = MinMax(1.5f, 2.5f);
    smoke->startSpeed = MinMax(0.4f, 0.9f);
    smoke->startSize = MinMax(0.5f, 0.8f);
    smoke->startRotation = MinMax(0, 360);
    smoke->startColor = Color(0.95f, 0.95f, 1, 0.45f);
    smoke->colorOverLifetime = true;
    smoke->sizeOverLifetime = true;
    smoke->lifetimeSizeStart = 0.6f;
    smoke->lifetimeSizeEnd = 1.8f;
    smoke->simulationSpace = SimulationSpace::World;
    // Start as if it had been smoking a while, so the first frame already shows a plume.
    smoke->Simulate(2.5f);
}

// Lays the panel out from top to bottom with a running y: each block is placed at y, then y drops
// by the block's height plus a gap. The listeners keep raw pointers to the spinners, the smoke and
// the texts, so those must live as long as the widgets that call them.
void buildPanel(const std::vector<Spinner*>& spinners, ParticleSystem* smoke)
{
    const Color text(0.93f, 0.94f, 0.97f, 1);
    const Color muted(0.62f, 0.65f, 0.74f, 1);
    const Color accent = DemoLayout::titleColor;
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    Transform* root = &canvasObject->transform();

    // Centred on the bottom edge, so DemoLayout::panelX is not used here but follows from the
    // width: (720 - 680) / 2 = 20. Change the width and panelX has to change with it.
    Image* panel = image("Panel", root, {0.5f, 0}, {0.5f, 0}, {0, DemoLayout::panelY},
                         {DemoLayout::panelWidth, DemoLayout::panelHeight}, DemoLayout::panelColor);
    Transform* p = &panel->transform();
    const Vector2 top(0.5f, 1), topPivot(0.5f, 1);
    // Leaves a 20-unit margin on each side: 640 of the panel's 680.
    const float inner = DemoLayout::panelWidth - 40;

    Image* title =
        image("Title", p, top, topPivot, {0, 0}, {DemoLayout::panelWidth, DemoLayout::titleHeight}, accent);
    Text* titleText =
        label(&title->transform(), "Tambrel showcase", 30, Color(1, 1, 1, 1), TextAnchor::MiddleCenter,
              {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {inner, DemoLayout::titleHeight});
    titleText->fontStyle = FontStyle::Bold;

    // The list: a masked viewport, its content holding 100 rows.
    float y = -(DemoLayout::titleHeight + 14);
    // Exactly six rows of 44. The list starts at y = -70, below the title bar and its gap.
    const float listHeight = 264;
    Image* viewport =
        image("List", p, top, topPivot, {0, y}, {inner, listHeight}, Color(0.07f, 0.08f, 0.12f, 1));
    viewport->gameObject().AddComponent<RectMask2D>();
    // The content's height is set by hand to 100 × 44 = 4400, so it has to follow the number and
    // height of the rows. Being pinned to the top, it starts with row 1 in view.
    GameObject* content =
        uiObject("Content", &viewport->transform(), top, topPivot, {0, 0}, {inner, kRows * kRowHeight});
    auto* scroll = viewport->gameObject().AddComponent<ScrollRect>();
    scroll->content = RectTransform::Of(*content);
    for (int i = 0; i < kRows; ++i) {
        const Color rowColor = i % 2 ? Color(0.16f, 0.18f, 0.26f, 1) : Color(0.13f, 0.15f, 0.22f, 1);
        // The extra 2 splits the 4-unit gap evenly above and below: row 0 covers -2 to -42, row 1
        // covers -46 to -86.
        Image* row =
            image("Row", &content->transform(), top, topPivot, {0, -static_cast<float>(i) * kRowHeight - 2},
                  {inner - 8, kRowHeight - 4}, rowColor);
        label(&row->transform(), "Row " + std::to_string(i + 1), 22, text, TextAnchor::MiddleLeft, {0, 0.5f},
              {0, 0.5f}, {16, 0}, {300, kRowHeight - 4});
        char score[32];
        // Made-up but repeatable figures, the same on every run. The largest product, 99 × 7919 =
        // 783981, fits an int, and the remainder has at most five digits.
        std::snprintf(score, sizeof score, "%d", (i * 7919) % 100000);
        label(&row->transform(), score, 20, muted, TextAnchor::MiddleRight, {1, 0.5f}, {1, 0.5f}, {-16, 0},
              {200, kRowHeight - 4});
    }
    y -= listHeight + 18;

    // Slider: how fast the shapes spin.
    label(p, "Spin", 24, text, TextAnchor::MiddleLeft, top, topPivot, {-inner / 2 + 70, y}, {140, 40});
    // Spans x from -150 to 230 about the panel's centre, which fits between the "Spin" label
    // ending at -180 and the value text starting at 230.
    GameObject* sliderObject = uiObject("Slider", p, top, topPivot, {40, y}, {380, 40});
    image("Track", &sliderObject->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {380, 10},
          Color(0.25f, 0.27f, 0.36f, 1))
        ->raycastTarget = false;
    Image* fill = image("Fill", &sliderObject->transform(), {0, 0.5f}, {0, 0.5f}, {0, 0}, {0, 10}, accent);
    fill->raycastTarget = false;
    Image* handle = image("Handle", &sliderObject->transform(), {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {30, 30},
                          Color(1, 1, 1, 1));
    auto* slider = sliderObject->AddComponent<Slider>();
    // Stretched anchors with a zero size delta replace the fixed size given at creation, so the
    // fill's extent now comes from its anchors alone.
    RectTransform::Of(fill->gameObject())->SetAnchors({0, 0.25f}, {0.5f, 0.75f});
    RectTransform::Of(fill->gameObject())->SetSizeDelta({0, 0});
    slider->fillRect = RectTransform::Of(fill->gameObject());
    slider->handleRect = RectTransform::Of(handle->gameObject());
    slider->targetGraphic = handle;
    slider->minValue = 0;
    slider->maxValue = 3;
    Text* sliderValue =
        label(p, "1.0x", 22, muted, TextAnchor::MiddleRight, top, {1, 1}, {inner / 2, y}, {90, 40});
    sliderObject->AddComponent<Image>()->color = Color(0, 0, 0, 0); // the whole row takes the finger
    // The vector is captured by value because the caller's copy is gone once BuildDemoScene
    // returns.
    slider->onValueChanged.AddListener([spinners, sliderValue](float v) {
        for (Spinner* s : spinners)
            s->speed = v;
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1fx", v);
        sliderValue->text = buf;
    });
    // Set after the range, so 1 lands a third of the way along 0 to 3. No notification is needed,
    // as the spinners and the label already stand at 1.
    slider->SetValueWithoutNotify(1);
    y -= 40 + 14;

    // Toggle: smoke on or off.
    GameObject* toggleObject = uiObject("Toggle", p, top, topPivot, {0, y}, {inner, 44});
    // A fully transparent image gives the whole row a hit area; the box and the checkmark opt out
    // of hits, so a press anywhere on the row counts for the toggle.
    toggleObject->AddComponent<Image>()->color = Color(0, 0, 0, 0);
    Image* box = image("Box", &toggleObject->transform(), {0, 0.5f}, {0, 0.5f}, {0, 0}, {36, 36},
                       Color(0.9f, 0.9f, 0.95f, 1));
    box->raycastTarget = false;
    Image* check =
        image("Checkmark", &box->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {22, 22}, accent);
    check->raycastTarget = false;
    label(&toggleObject->transform(), "Smoke", 24, text, TextAnchor::MiddleLeft, {0, 0.5f}, {0, 0.5f},
          {52, 0}, {300, 44});
    auto* toggle = toggleObject->AddComponent<Toggle>();
    toggle->graphic = check;
    // Matches the smoke, which starts active, so the listener need not run.
    toggle->SetIsOnWithoutNotify(true);
    // Deactivates the smoke object rather than destroying it, so the captured pointer still serves
    // when the toggle is switched back on.
    toggle->onValueChanged.AddListener([smoke](bool on) { smoke->gameObject().SetActive(on); });
    y -= 44 + 14;

    // Text field: greets whoever types a name.
    Image* fieldBack =
        image("InputField", p, top, topPivot, {0, y}, {inner, 54}, Color(0.95f, 0.95f, 0.97f, 1));
    // Shares its rectangle with the placeholder, so typed text begins exactly where the hint
    // stood.
    Text* fieldText = label(&fieldBack->transform(), "", 24, Color(0.1f, 0.1f, 0.14f, 1),
                            TextAnchor::MiddleLeft, {0, 0.5f}, {0, 0.5f}, {14, 0}, {inner - 28, 54});
    fieldText->wrap = false;
    Text* placeholder = label(&fieldBack->transform(), "Type your name", 24, Color(0.55f, 0.56f, 0.62f, 1),
                              TextAnchor::MiddleLeft, {0, 0.5f}, {0, 0.5f}, {14, 0}, {inner - 28, 54});
    auto* field = fieldBack->gameObject().AddComponent<InputField>();
    field->textComponent = fieldText;
    field->placeholder = placeholder;
    field->characterLimit = 24;
    // Clearing the field brings back the opening title, whose text is repeated here and must match
    // the label made above.
    field->onValueChanged.AddListener([titleText](const std::string& name) {
        titleText->text = name.empty() ? "Tambrel showcase" : "Hello, " + name;
    });
    y -= 54 + 16;

    // Every language named in its own script, two columns.
    const float columnWidth = inner / 2;
    // Fifteen names in two columns take 8 lines, 304 units. Starting at y = -534 they end at -838
    // inside the 880-unit panel, which leaves room for one more line, or 18 languages in all.
    const float lineHeight = 38;
    for (size_t i = 0; i < kLanguages.size(); ++i) {
        const float x = -inner / 2 + (i % 2 ? columnWidth : 0);
        const float ly = y - static_cast<float>(i / 2) * lineHeight;
        Text* code = label(p, kLanguages[i].code, 20, muted, TextAnchor::MiddleLeft, top, {0, 1}, {x, ly},
                           {44, lineHeight});
        code->wrap = false;
        Text* name = label(p, kLanguages[i].name, 26, text, TextAnchor::MiddleLeft, top, {0, 1}, {x + 46, ly},
                           {columnWidth - 50, lineHeight});
        name->wrap = false;
    }
}

} // namespace

// The builder that the "Demo" scene runs. The shapes come first because the panel's listeners
// capture the spinners and the smoke.
void BuildDemoScene()
{
    std::vector<Spinner*> spinners;
    ParticleSystem* smoke = nullptr;
    build3D(spinners, smoke);
    buildPanel(spinners, smoke);
}

// Only records the builder under its name and creates no objects, so it has to run before "Demo"
// is loaded.
void RegisterDemoScene()
{
    World::RegisterScene("Demo", BuildDemoScene);
}

} // namespace platform
