// HudBuilder: the game scene's interface, laid out on the 720×1280 canvas. The look (sizes, places,
// colours, fonts) sits together at the top.
#include "game/HudBuilder.h"

#include "game/ComboText.h"
#include "game/GameManager.h"
#include "game/HoldScreenText.h"
#include "game/ScoreText.h"
#include "game/UIManager.h"
#include "game/frameCount.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <string>

using namespace platform;

namespace {

// Look of the interface.
const Color kInk(1, 1, 1, 1);
const Color kInkSoft(1, 1, 1, 0.75f);
// Shared by the bar's track, the pause button and the backdrop behind the panels, so a change here
// shows in all three.
const Color kShade(0.04f, 0.05f, 0.10f, 0.55f);
const Color kPanel(0.09f, 0.10f, 0.17f, 0.94f);
const Color kLoadingBack(0.07f, 0.08f, 0.14f, 1);
const Color kAccent(1, 0.82f, 0.25f, 1); // stars, progress, buttons
const Color kSlot(1, 1, 1, 0.22f);       // empty star slot
const Color kButton(0.98f, 0.36f, 0.45f, 1);
const Color kButtonQuiet(0.30f, 0.33f, 0.45f, 1);
constexpr float kBarWidth = 440;
constexpr float kBarHeight = 14;
constexpr float kBarTop = 60; // from the top edge
constexpr float kSlotSize = 36;
constexpr float kIconSize = 46;
// Counted from the bar's centre, not from the screen edge: the score's centre lies 60 + 92 = 152
// below the top.
constexpr float kScoreTop = 92; // score label below the bar
constexpr int kScoreFont = 76;
constexpr float kComboY = 250; // above the canvas centre, over the course
constexpr int kComboFont = 60;
constexpr float kHoldY = 110;
constexpr int kHoldFont = 54;
constexpr float kPauseSize = 88;
// The centre of the 88 px button, so 64 - 44 = 20 px stay free between it and both edges.
constexpr Vector2 kPauseInset(-64, -64); // from the top-right corner
constexpr float kPanelWidth = 600;
constexpr float kPanelHeight = 720;

const char* const kFontBold = "Noto Sans";

// The anchor is a point of the parent given as a fraction, (0.5, 1) being the middle of its top
// edge; pos counts from there to the object's pivot. Y grows upward, so anything hung from the top
// edge has a negative y.
GameObject* uiObject(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pivot, Vector2 pos,
                     Vector2 size)
{
    GameObject* g = GameObject::Create(name, parent);
    RectTransform::Of(*g)->Place(anchor, pivot, pos, size);
    return g;
}

// Takes its size from the parent, so children anchored at its centre count from the parent's
// centre.
GameObject* stretched(const std::string& name, Transform* parent)
{
    GameObject* g = GameObject::Create(name, parent);
    RectTransform::Of(*g)->Stretch();
    return g;
}

Image* image(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pivot, Vector2 pos,
             Vector2 size, Color color)
{
    GameObject* g = uiObject(name, parent, anchor, pivot, pos, size);
    Image* img = g->AddComponent<Image>();
    img->color = color;
    return img;
}

Text* label(const std::string& name, Transform* parent, const std::string& text, int size, Vector2 anchor,
            Vector2 pos, Vector2 box, TextAnchor align = TextAnchor::MiddleCenter)
{
    // The pivot is fixed at the centre, so pos is the middle of the box even for a label hung from
    // a corner: the FPS text at (90, -30), 160 wide, runs from x = 10 to 170.
    GameObject* g = uiObject(name, parent, anchor, Vector2(0.5f, 0.5f), pos, box);
    Text* t = g->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->font = kFontBold;
    t->fontStyle = FontStyle::Bold;
    t->alignment = align;
    t->color = kInk;
    // Captions lie over buttons; a label that took touches would catch the press meant for the
    // image below it.
    t->raycastTarget = false;
    return t;
}

// A diamond: the star shape of this game's HUD, a square turned by 45 degrees.
Image* diamond(const std::string& name, Transform* parent, Vector2 pos, float size, Color color)
{
    // The size is the side of the square before it is turned: a slot of 36 measures about 51 from
    // corner to corner.
    Image* img =
        image(name, parent, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), pos, Vector2(size, size), color);
    img->transform().SetLocalEulerAngles(Vector3(0, 0, 45));
    img->raycastTarget = false;
    return img;
}

Button* button(const std::string& name, Transform* parent, const std::string& caption, Vector2 pos,
               Vector2 size, Color color)
{
    // Unlike the decorative images, this one keeps its raycastTarget as it is: it is the surface
    // the finger presses. The caller adds the listener to the button returned.
    Image* img = image(name, parent, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), pos, size, color);
    Button* b = img->gameObject().AddComponent<Button>();
    b->targetGraphic = img;
    label("Text", &img->transform(), caption, 34, Vector2(0.5f, 0.5f), Vector2(0, 0), size);
    return b;
}

// Song title and artist, the children "TextNameSong" and "TextSonger" UIManager fills in.
void songLabels(Transform* panel, float y, bool withArtist)
{
    // Both texts start empty and are told apart by object name, so a rename here has to be matched
    // in UIManager. With y = 160 the title is centred at 160 and the artist at 104.
    label("TextNameSong", panel, "", 44, Vector2(0.5f, 0.5f), Vector2(0, y), Vector2(kPanelWidth - 40, 70));
    if (withArtist) {
        Text* artist = label("TextSonger", panel, "", 30, Vector2(0.5f, 0.5f), Vector2(0, y - 56),
                             Vector2(kPanelWidth - 40, 50));
        artist->color = kInkSoft;
        artist->fontStyle = FontStyle::Normal;
    }
}

// Looks the manager up at the moment of the press, so the listeners keep no pointer that could
// outlive it; a press while there is no GameManager does nothing.
void callGame(void (GameManager::*step)())
{
    if (GameManager::Instance)
        (GameManager::Instance->*step)();
}

// Appends to starImg and starsDuration instead of replacing them, so a second run for the same
// UIManager would leave six entries in each list.
void buildScoreArea(Transform* hud, UIManager* ui)
{
    // Progress bar along the top; the stars' slots sit on it at a third, two thirds and the end,
    // where the course's three stars lie.
    Image* track = image("Progress", hud, Vector2(0.5f, 1), Vector2(0.5f, 0.5f), Vector2(0, -kBarTop),
                         Vector2(kBarWidth, kBarHeight), kShade);
    track->raycastTarget = false;
    Image* fill = image("Mask", &track->transform(), Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0),
                        Vector2(kBarWidth, kBarHeight), kAccent);
    // The fill has the track's full size from the start; how much of it shows is decided by
    // fillAmount, from 0 for nothing to 1 for all 440 px, growing from the left.
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->fillOrigin = Image::Left;
    fill->fillAmount = 0;
    fill->raycastTarget = false;
    ui->mask = fill;

    // Slots and flying icons share one full-canvas parent anchored at its centre, the space of the
    // positions the star reports (x -315 or -140, y -640: the bottom edge, on the star's side).
    GameObject* stars = stretched("Stars", hud);
    // Turns a distance from the top into a height above the centre: 640 is half of the 1280
    // canvas, so 640 - 60 = 580 is the bar's own height. The bar hangs from the top edge and the
    // slots from the centre, so they line up only at that canvas height.
    const float slotY = 640 - kBarTop;
    for (int i = 0; i < 3; ++i) {
        // Counts from the bar's left end at -220: the slots fall at about -73, 73 and 220, the
        // last one on the bar's right end.
        const float x = -kBarWidth / 2 + kBarWidth * static_cast<float>(i + 1) / 3.0f;
        ui->starImg.push_back(diamond("StarSlot" + std::to_string(i + 1), &stars->transform(),
                                      Vector2(x, slotY), kSlotSize, kSlot));
    }
    // Pushed in the same order as the slots, so an index means the same star in both lists. The
    // icons are switched off and wait at the middle of the bottom edge.
    for (int i = 0; i < 3; ++i) {
        Image* icon = diamond("StarIcon" + std::to_string(i + 1), &stars->transform(), Vector2(0, -640),
                              kIconSize, kAccent);
        icon->gameObject().SetActive(false);
        ui->starsDuration.push_back(icon);
    }

    Text* score = label("Score", hud, "0", kScoreFont, Vector2(0.5f, 1), Vector2(0, -kBarTop - kScoreTop),
                        Vector2(420, 110));
    score->gameObject().AddComponent<ScoreText>();
    ui->scoreTxt = score;
}

// Switching this root on does not show everything in it: the pause button and the FPS text are
// also switched off themselves and need their own SetActive.
GameObject* buildHudRoot(Transform* canvas, UIManager* ui, HudObjects& out)
{
    GameObject* hud = stretched("DisplayGame", canvas);
    buildScoreArea(&hud->transform(), ui);

    Text* combo = label("ComboText", &hud->transform(), "", kComboFont, Vector2(0.5f, 0.5f),
                        Vector2(0, kComboY), Vector2(640, 200));
    // Hidden through its alpha while the object stays active, so showing the combo means raising
    // the alpha, not calling SetActive.
    combo->color.a = 0;
    // The label is handed over after AddComponent, whose OnEnable comes first, so ComboText can
    // count on it from Start but not in OnEnable.
    combo->gameObject().AddComponent<ComboText>()->text = combo;
    out.comboText = &combo->gameObject();

    Text* hold = label("HoldScreenText", &hud->transform(), "", kHoldFont, Vector2(0.5f, 0.5f),
                       Vector2(0, kHoldY), Vector2(320, 100));
    hold->color = kAccent;
    // Has to follow the colour: kAccent carries an alpha of 1 and would make the label visible
    // again.
    hold->color.a = 0;
    hold->gameObject().AddComponent<HoldScreenText>()->text = hold;

    // The pause button sits in the top-right corner: the piece ignores touches from 40 px below
    // its centre upward, so only the top strip of the screen is kept for it.
    Image* pause = image("BtnPause", &hud->transform(), Vector2(1, 1), Vector2(0.5f, 0.5f), kPauseInset,
                         Vector2(kPauseSize, kPauseSize), kShade);
    // Two bars 12 wide, centred 13 px to either side, form the pause sign with a 14 px gap. They
    // take no touches, so a press on them still reaches the button's image.
    for (float x : {-13.0f, 13.0f})
        image("Bar", &pause->transform(), Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(x, 0),
              Vector2(12, 40), kInk)
            ->raycastTarget = false;
    Button* pauseButton = pause->gameObject().AddComponent<Button>();
    pauseButton->targetGraphic = pause;
    pauseButton->onClick.AddListener([] { callGame(&GameManager::PauseGame); });
    pause->gameObject().SetActive(false);
    out.btnPause = &pause->gameObject();

    // The FPS counter stays hidden unless someone turns it on.
    Text* fps = label("FPS", &hud->transform(), "", 22, Vector2(0, 1), Vector2(90, -30), Vector2(160, 40),
                      TextAnchor::MiddleLeft);
    fps->fontStyle = FontStyle::Normal;
    fps->gameObject().SetActive(false);
    // The counter lives on an object of its own: on the text's object it would be switched off
    // together with the hidden text.
    GameObject* fpsHost = GameObject::Create("FrameRate", &hud->transform());
    // Kept off until fpsText is set, so that frameCount is not enabled without its label; it is
    // switched on again right after.
    fpsHost->SetActive(false);
    out.fps = fpsHost->AddComponent<frameCount>();
    out.fps->fpsText = fps;
    fpsHost->SetActive(true);

    hud->SetActive(false);
    return hud;
}

GameObject* buildResultPanel(Transform* group, UIManager* ui)
{
    // FIXME: the plain result panel: title, score, best and stars, with replay and home. The
    // finished result screen brings the star reveal, the count-up, the Next song and the rate
    // prompt, and replaces this panel's contents.
    Image* panel = image("Result", group, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0),
                         Vector2(kPanelWidth, kPanelHeight), kPanel);
    Transform* p = &panel->transform();
    songLabels(p, 270, false);
    for (int i = 0; i < 3; ++i) {
        // The stars stand at x = -120, 0 and 120 and are pushed from left to right. Each starts
        // switched off, so the panel shows none until they are turned on one by one.
        Image* star =
            diamond("Star" + std::to_string(i + 1), p, Vector2(-120.0f + 120.0f * i, 150), 64, kAccent);
        star->gameObject().SetActive(false);
        ui->totalStars.push_back(&star->gameObject());
    }
    ui->totalScoreTxt =
        label("TextScore", p, "0", 96, Vector2(0.5f, 0.5f), Vector2(0, 10), Vector2(500, 130));
    Text* best = label("TextBest", p, "", 32, Vector2(0.5f, 0.5f), Vector2(0, -80), Vector2(500, 50));
    best->color = kInkSoft;
    ui->bestScoreTxt = best;

    GameObject* buttons = uiObject("Buttons", p, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, -230),
                                   Vector2(kPanelWidth, 120));
    // Groups the two buttons so that they can be faded or blocked together instead of one at a
    // time.
    buttons->AddComponent<CanvasGroup>();
    // Two buttons 240 wide centred at -140 and 140 end at -20 and 20, which leaves 40 px between
    // them.
    button("Replay", &buttons->transform(), "REPLAY", Vector2(-140, 0), Vector2(240, 96), kButton)
        ->onClick.AddListener([] {
            if (UIManager::Instance)
                UIManager::Instance->Replay();
        });
    button("Home", &buttons->transform(), "HOME", Vector2(140, 0), Vector2(240, 96), kButtonQuiet)
        ->onClick.AddListener([] {
            if (UIManager::Instance)
                UIManager::Instance->Home();
        });
    panel->gameObject().SetActive(false);
    return &panel->gameObject();
}

GameObject* buildPausePanel(Transform* group)
{
    // Three quarters of 720 is 540, so the contents have y from 270 down to -270: title at 200,
    // song at 110, artist at 54, Resume from -10 to -110 and Home from -135 to -225. A new row has
    // to fit between these.
    Image* panel = image("Pause", group, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0),
                         Vector2(kPanelWidth, kPanelHeight * 0.75f), kPanel);
    Transform* p = &panel->transform();
    label("Title", p, "PAUSED", 40, Vector2(0.5f, 0.5f), Vector2(0, 200), Vector2(kPanelWidth - 40, 60))
        ->color = kAccent;
    songLabels(p, 110, true);
    button("Resume", p, "RESUME", Vector2(0, -60), Vector2(320, 100), kButton)->onClick.AddListener([] {
        callGame(&GameManager::ResumeGame);
    });
    // Home goes through UIManager, as on the result panel, while Resume goes to GameManager
    // through callGame.
    button("Home", p, "HOME", Vector2(0, -180), Vector2(320, 90), kButtonQuiet)->onClick.AddListener([] {
        if (UIManager::Instance)
            UIManager::Instance->Home();
    });
    panel->gameObject().SetActive(false);
    return &panel->gameObject();
}

GameObject* buildContinuePanel(Transform* group, UIManager* ui)
{
    // FIXME: the continue offer fills this panel with its video ("AdButton") and diamond
    // ("DiamondButton"/"TextDescription") choices and runs the countdown; until then a fall ends
    // the run and the panel is never shown.
    Image* panel = image("Continue", group, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0),
                         Vector2(kPanelWidth, kPanelHeight * 0.75f), kPanel);
    Transform* p = &panel->transform();
    label("Title", p, "CONTINUE?", 44, Vector2(0.5f, 0.5f), Vector2(0, 200), Vector2(kPanelWidth - 40, 70));
    Image* ring = image("Fill", p, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 20),
                        Vector2(200, 200), kAccent);
    ring->type = Image::Type::Filled;
    ring->fillMethod = Image::FillMethod::Radial360;
    ring->fillOrigin = Image::Origin360Top;
    ring->raycastTarget = false;
    ui->imgFill = ring;
    // Centred at (0, 20) like the ring, so the number stands in its middle; move the two together.
    ui->_timerTxt = label("TextTimer", p, "4", 80, Vector2(0.5f, 0.5f), Vector2(0, 20), Vector2(200, 120));
    panel->gameObject().SetActive(false);
    return &panel->gameObject();
}

GameObject* buildPanels(Transform* canvas, UIManager* ui)
{
    Image* group = image("UIPanel", canvas, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0),
                         Vector2(0, 0), kShade);
    // Replaces the placement image() has just made, so the zero size passed above does not count
    // and the shade covers the whole canvas. The loading screen and the start overlay are built in
    // the same way.
    RectTransform::Of(group->gameObject())->Stretch();
    // The pointers the three builders return are not kept, so the panels are reached as children
    // of this group; leave their names and order alone when adding another.
    buildResultPanel(&group->transform(), ui);
    buildPausePanel(&group->transform());
    buildContinuePanel(&group->transform(), ui);
    // The group is off as well as each panel in it, so showing one takes two steps: the group and
    // that panel.
    group->gameObject().SetActive(false);
    return &group->gameObject();
}

GameObject* buildLoading(Transform* canvas, HudObjects& out)
{
    Image* panel = image("Loading", canvas, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0),
                         Vector2(0, 0), kLoadingBack);
    RectTransform::Of(panel->gameObject())->Stretch();
    Transform* p = &panel->transform();
    songLabels(p, 160, true);

    GameObject* bar = uiObject("LoadingBar", p, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, -20),
                               Vector2(480, 18));
    image("Track", &bar->transform(), Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0),
          Vector2(480, 18), Color(1, 1, 1, 0.15f))
        ->raycastTarget = false;
    Image* fill = image("Fill", &bar->transform(), Vector2(0, 0.5f), Vector2(0, 0.5f), Vector2(0, 0),
                        Vector2(0, 18), kAccent);
    fill->raycastTarget = false;
    // Both x anchors sit on the left edge while the y anchors span the bar, so the fill starts
    // with the bar's height and no width.
    RectTransform::Of(fill->gameObject())->SetAnchors(Vector2(0, 0), Vector2(0, 1));
    // The size delta is added to the span between the anchors; anything left here from the
    // placement above would make the fill larger than that span.
    RectTransform::Of(fill->gameObject())->SetSizeDelta(Vector2(0, 0));
    auto* slider = bar->AddComponent<Slider>();
    slider->fillRect = RectTransform::Of(fill->gameObject());
    // The bar shows progress; it takes no finger.
    slider->interactable = false;
    // Sets the starting value without calling change listeners, since this is not progress yet.
    slider->SetValueWithoutNotify(0);
    Text* percent = label("TextPercent", &bar->transform(), "0%", 30, Vector2(0.5f, 0.5f), Vector2(0, -44),
                          Vector2(200, 50));
    // The slider and the percent text are not linked to each other, so whoever reports progress
    // has to set both.
    out.barLoading = slider;
    out.percentText = percent;
    // The only one of the four main parts not switched off here, so the loading screen is what
    // shows first.
    return &panel->gameObject();
}

GameObject* buildTapToStart(Transform* canvas)
{
    // Fully transparent: the image is there to give the button a surface as large as the screen,
    // so a tap anywhere starts the run. The label takes no touches and does not get in the way.
    Image* overlay = image("PlayGame", canvas, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0),
                           Vector2(0, 0), Color(0, 0, 0, 0));
    RectTransform::Of(overlay->gameObject())->Stretch();
    // Child 0 pulses while the overlay waits for the tap.
    Text* tap = label("TapToStart", &overlay->transform(), "TAP TO START", 52, Vector2(0.5f, 0.5f),
                      Vector2(0, -260), Vector2(600, 100));
    tap->color = kInk;
    Button* start = overlay->gameObject().AddComponent<Button>();
    start->targetGraphic = overlay;
    start->onClick.AddListener([] { callGame(&GameManager::StartGame); });
    overlay->gameObject().SetActive(false);
    return &overlay->gameObject();
}

} // namespace

// Call it once for a canvas: each call adds another UIManager to the canvas object and another
// full set of children below it.
HudObjects BuildHud(Transform* canvas)
{
    HudObjects out;
    GameObject* host = &canvas->gameObject();
    // Built before its Start runs: Start takes the panels and fills the song labels.
    UIManager* ui = host->AddComponent<UIManager>();
    out.uiManager = ui;

    // The builders write their widgets into ui and out as they go, so both must exist before the
    // first of them runs.
    out.displayGame = buildHudRoot(canvas, ui, out);
    out.playgame = buildTapToStart(canvas);
    out.uiPanel = buildPanels(canvas, ui);
    out.loading = buildLoading(canvas, out);

    // UIManager gets these three roots itself; the start overlay, the pause button, the combo
    // text, the loading bar with its percent text and the FPS counter go to the caller through the
    // returned HudObjects.
    ui->_displayGame = out.displayGame;
    ui->_loading = out.loading;
    ui->_uiPanel = out.uiPanel;
    return out;
}
