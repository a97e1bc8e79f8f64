// HudBuilder: the game scene's interface, laid out on the 720×1280 canvas. The look (sizes, places,
// colours, fonts) sits together at the top.
#include "game/scene/HudBuilder.h"

#include "app/store/Language.h"
#include "game/hud/ComboText.h"
#include "game/hud/CountScoreComplete.h"
#include "game/hud/CountText.h"
#include "game/hud/HitErrorMeter.h"
#include "game/hud/HoldScreenText.h"
#include "game/hud/JudgementText.h"
#include "game/hud/ScoreText.h"
#include "game/hud/frameCount.h"
#include "game/ranking/LeaderboardTableView.h"
#include "game/run/GameManager.h"
#include "game/screens/UIManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/device/Resources.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutSwitch.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <string>

using namespace platform;

namespace {

// Look of the interface.
const Color kInk(1, 1, 1, 1);
const Color kInkSoft(1, 1, 1, 0.75f);
const Color kShade(0.04f, 0.05f, 0.10f, 0.55f);
const Color kPanel(0.09f, 0.10f, 0.17f, 0.94f);
const Color kLoadingBack(0.07f, 0.08f, 0.14f, 1);
const Color kAccent(1, 0.82f, 0.25f, 1); // stars, progress, buttons
const Color kSlot(1, 1, 1, 0.22f);       // empty star slot
const Color kButton(0.98f, 0.36f, 0.45f, 1);
const Color kButtonQuiet(0.30f, 0.33f, 0.45f, 1);
constexpr float kBarWidth = 440;
constexpr float kBarHeight = 14;
// Where the HUD stands during play: off the course ahead of the piece. The course ahead fills the
// middle of the screen from just above the piece to near the top edge, wherever the camera turns
// (tests/game/HudPlacementTest measures it at 720×1280 and 1280×720): the top strip and the strip
// below the piece stay clear whatever the camera does, so the progress bar hugs the top edge and the
// score and what answers each landing sit under the piece.
constexpr float kBarTop = 26; // from the top edge
constexpr float kSlotSize = 36;
constexpr float kIconSize = 46;
constexpr Vector2 kScoreAt(-340, -585); // its left edge and middle, in the canvas centre's space
constexpr Vector2 kScoreBox(300, 80);
constexpr int kScoreFont = 56;
constexpr Vector2 kComboAt(-250, -372); // the canvas centre's space
constexpr Vector2 kComboBox(210, 130);
constexpr int kComboFont = 44;
constexpr Vector2 kHoldAt(250, -372);
constexpr int kHoldFont = 50;
constexpr float kJudgementY = -336;
constexpr int kJudgementFont = 52;
constexpr float kSideY = -388;
constexpr float kMeterY = -452;
constexpr float kMeterWidth = 360;
constexpr int kMeterTicks = 16;
// A dark rim under the HUD's texts, so white and gold read on the palest floor.
const Color kOutline(0.03f, 0.04f, 0.10f, 0.9f);
constexpr float kOutlineWidth = 3;
constexpr float kPauseSize = 88;
constexpr Vector2 kPauseInset(-64, -64); // from the top-right corner
constexpr float kPanelWidth = 600;
constexpr float kPausePanelHeight = 680;
const Color kCard(1, 1, 1, 0.07f);          // the Next song card on the result panel
const Color kCover(0.22f, 0.24f, 0.34f, 1); // a cover that has not loaded yet
const Color kVideo(0.20f, 0.62f, 0.78f, 1);
constexpr int kPanelRadius = 36;
constexpr int kButtonRadius = 28;
// The result panel.
constexpr float kResultWidth = 620;
constexpr float kResultHeight = 1200;
// The middle star's top corner stays clear of the song's name above it.
constexpr float kStarRowY = 430;
constexpr float kStarSide = 64, kStarMiddle = 86; // the middle star is the big one
constexpr float kStarSpacing = 120;
constexpr float kResultScoreY = 350, kResultScoreHeight = 100;
constexpr int kResultScoreFont = 84;
// Score, best and judgements stack with no box over the next.
constexpr float kBestY = 277, kBestHeight = 42;
// The song's ranking sits between the best score and the Next card: its list above, the own row below.
constexpr float kJudgementsY = 214, kJudgementsHeight = 80; // accuracy, counts and timing: three lines
constexpr float kRankingTop = 172, kRankingBottom = -205;
constexpr float kResultButtonsY = -395;
// The continue panel.
constexpr float kContinueWidth = 620;
constexpr float kContinueHeight = 880;
constexpr float kRingSize = 250;
constexpr float kRingLine = 0.09f; // of the diameter
constexpr float kOfferButtonWidth = 440;
constexpr float kCountdownY = -400;
constexpr float kCountdownSize = 170;
constexpr int kCountdownFont = 104;
// A wide window: the result panel's two columns, its score on the left and its ranking on the right.
constexpr float kWideResultHeight = 840;
constexpr float kWideColumnX = 330;
constexpr float kWideRankingWidth = 560;
// The phone layout's half height: HUD positions are written from the middle of a 1280-tall canvas.
constexpr float kPhoneHalfHeight = 640;
constexpr float kWideLandingLift = -150;
constexpr float kWideCountdownLift = -60;
constexpr float kWideSideOut = 170;     // the combo and the hold count, beside the course
constexpr Vector2 kWideScoreAt(48, 64); // its left edge and middle, from the bottom-left corner

const char* const kFontBold = "Noto Sans";

GameObject* uiObject(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pivot, Vector2 pos,
                     Vector2 size)
{
    GameObject* g = GameObject::Create(name, parent);
    RectTransform::Of(*g)->Place(anchor, pivot, pos, size);
    return g;
}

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
    GameObject* g = uiObject(name, parent, anchor, Vector2(0.5f, 0.5f), pos, box);
    Text* t = g->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->font = kFontBold;
    t->fontStyle = FontStyle::Bold;
    t->alignment = align;
    t->color = kInk;
    t->raycastTarget = false;
    return t;
}

Text* outlined(Text* text, float width = kOutlineWidth)
{
    text->outlineColor = kOutline;
    text->outlineWidth = width;
    return text;
}

// A diamond: the star shape of this game's HUD, a square turned by 45 degrees.
Image* diamond(const std::string& name, Transform* parent, Vector2 pos, float size, Color color)
{
    Image* img =
        image(name, parent, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), pos, Vector2(size, size), color);
    img->transform().SetLocalEulerAngles(Vector3(0, 0, 45));
    img->raycastTarget = false;
    return img;
}

// A text that follows the language: it reads the key's text now and again after a language change.
Text* keyed(Text* text, const std::string& key, bool upper = true)
{
    Language* l = text->gameObject().AddComponent<Language>();
    l->key = key;
    l->isUpper = upper;
    // The component may have been enabled before it had its key.
    l->Refresh();
    return text;
}

void rounded(Image* img, int radius)
{
    img->sprite = ShapeSprites::RoundedRect(radius);
    img->type = Image::Type::Sliced;
}

// A rounded button whose caption ("Text") is the language text of captionKey, upper-cased.
Button* button(const std::string& name, Transform* parent, const std::string& captionKey, Vector2 pos,
               Vector2 size, Color color)
{
    Image* img = image(name, parent, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), pos, size, color);
    rounded(img, kButtonRadius);
    Button* b = img->gameObject().AddComponent<Button>();
    b->targetGraphic = img;
    if (!captionKey.empty())
        keyed(label("Text", &img->transform(), "", 34, Vector2(0.5f, 0.5f), Vector2(0, 0), size), captionKey);
    return b;
}

template <typename F> void onClickUi(Button* b, F step)
{
    b->onClick.AddListener([step] {
        if (UIManager::Instance)
            (UIManager::Instance->*step)();
    });
}

// A sound effect shipped in assets/sounds; null when the file is missing.
std::shared_ptr<AudioClip> effect(const std::string& file)
{
    auto path = Resources::Find("sounds/" + file);
    return path ? AudioClip::LoadEffect(*path) : nullptr;
}

// A name of any length on one line: smaller down to `minSize`, then cut with an ellipsis.
Text* oneLine(Text* t, int minSize)
{
    t->FitOneLine(minSize);
    return t;
}

// Song title and artist, the children "TextNameSong" and "TextSonger" UIManager fills in.
void songLabels(Transform* panel, float y, bool withArtist)
{
    oneLine(label("TextNameSong", panel, "", 44, Vector2(0.5f, 0.5f), Vector2(0, y),
                  Vector2(kPanelWidth - 40, 70)),
            30);
    if (withArtist) {
        Text* artist = label("TextSonger", panel, "", 30, Vector2(0.5f, 0.5f), Vector2(0, y - 56),
                             Vector2(kPanelWidth - 40, 50));
        artist->color = kInkSoft;
        artist->fontStyle = FontStyle::Normal;
        oneLine(artist, 22);
    }
}

void callGame(void (GameManager::*step)())
{
    if (GameManager::Instance)
        (GameManager::Instance->*step)();
}

void buildScoreArea(Transform* hud, UIManager* ui)
{
    // Progress bar along the top; the stars' slots sit on it at a third, two thirds and the end,
    // where the course's three stars lie.
    Image* track = image("Progress", hud, Vector2(0.5f, 1), Vector2(0.5f, 0.5f), Vector2(0, -kBarTop),
                         Vector2(kBarWidth, kBarHeight), kShade);
    track->raycastTarget = false;
    Image* fill = image("Mask", &track->transform(), Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0),
                        Vector2(kBarWidth, kBarHeight), kAccent);
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->fillOrigin = Image::Left;
    fill->fillAmount = 0;
    fill->raycastTarget = false;
    ui->mask = fill;

    // Slots and flying icons share one full-canvas parent anchored at its centre, the space of the
    // positions the star reports (x -315 or -140, y -640: the bottom edge, on the star's side).
    GameObject* stars = stretched("Stars", hud);
    const float slotY = 640 - kBarTop;
    for (int i = 0; i < 3; ++i) {
        const float x = -kBarWidth / 2 + kBarWidth * static_cast<float>(i + 1) / 3.0f;
        ui->starImg.push_back(diamond("StarSlot" + std::to_string(i + 1), &stars->transform(),
                                      Vector2(x, slotY), kSlotSize, kSlot));
    }
    for (int i = 0; i < 3; ++i) {
        Image* icon = diamond("StarIcon" + std::to_string(i + 1), &stars->transform(), Vector2(0, -640),
                              kIconSize, kAccent);
        icon->gameObject().SetActive(false);
        ui->starsDuration.push_back(icon);
    }

    Text* score = label("Score", hud, "0", kScoreFont, Vector2(0.5f, 0.5f), kScoreAt, kScoreBox,
                        TextAnchor::MiddleLeft);
    outlined(score, 4);
    // The pop scales from the text's left end, so a growing score never reaches into the course.
    RectTransform::Of(score->gameObject())->Place(Vector2(0.5f, 0.5f), Vector2(0, 0.5f), kScoreAt, kScoreBox);
    score->gameObject().AddComponent<ScoreText>();
    ui->scoreTxt = score;
}

// What answers each landing, under the piece: the judgement word and early or late, and the bar of
// the last landings' timing.
void buildFeedback(Transform* hud)
{
    GameObject* root = stretched("Judgement", hud);
    JudgementText* judgement = root->AddComponent<JudgementText>();
    Text* word = outlined(label("Word", &root->transform(), "", kJudgementFont, Vector2(0.5f, 0.5f),
                                Vector2(0, kJudgementY), Vector2(320, 70)),
                          4);
    word->color.a = 0;
    word->resizeTextForBestFit = true;
    word->resizeTextMinSize = 24;
    word->resizeTextMaxSize = kJudgementFont;
    judgement->word = word;
    Text* side = outlined(
        label("Side", &root->transform(), "", 28, Vector2(0.5f, 0.5f), Vector2(0, kSideY), Vector2(320, 40)));
    side->color.a = 0;
    judgement->side = side;

    GameObject* meter = uiObject("HitErrorMeter", hud, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                                 Vector2(0, kMeterY), Vector2(kMeterWidth, 26));
    HitErrorMeter* bar = meter->AddComponent<HitErrorMeter>();
    bar->width = kMeterWidth;
    Transform* m = &meter->transform();
    // The zones on a dark band: good across the bar, perfect in its middle, the beat a line down the
    // centre.
    Image* band = image("Band", m, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0),
                        Vector2(kMeterWidth + 16, 30), kShade);
    rounded(band, 15);
    band->raycastTarget = false;
    image("Good", m, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(kMeterWidth, 8),
          Color(0.55f, 0.9f, 1, 0.45f))
        ->raycastTarget = false;
    const float perfectWidth =
        static_cast<float>(kMeterWidth * judgement::Tap.perfectMs / HitErrorMeter::rangeMs);
    image("Perfect", m, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(perfectWidth, 8),
          Color(1, 0.84f, 0.28f, 0.7f))
        ->raycastTarget = false;
    image("Beat", m, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(3, 26), kInk)
        ->raycastTarget = false;
    for (int i = 0; i < kMeterTicks; ++i) {
        Image* tick =
            image("Tick", m, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(4, 22), kInk);
        tick->raycastTarget = false;
        tick->gameObject().SetActive(false);
        bar->ticks.push_back(tick);
    }
    Image* mean = diamond("Mean", m, Vector2(0, -20), 12, kInk);
    mean->gameObject().SetActive(false);
    bar->meanMark = mean;
}

GameObject* buildHudRoot(Transform* canvas, UIManager* ui, HudObjects& out)
{
    GameObject* hud = stretched("DisplayGame", canvas);
    buildScoreArea(&hud->transform(), ui);

    buildFeedback(&hud->transform());
    Text* combo = outlined(
        label("ComboText", &hud->transform(), "", kComboFont, Vector2(0.5f, 0.5f), kComboAt, kComboBox));
    combo->color.a = 0;
    combo->resizeTextForBestFit = true;
    combo->resizeTextMinSize = 20;
    combo->resizeTextMaxSize = kComboFont;
    combo->gameObject().AddComponent<ComboText>()->text = combo;
    out.comboText = &combo->gameObject();

    Text* hold = outlined(label("HoldScreenText", &hud->transform(), "", kHoldFont, Vector2(0.5f, 0.5f),
                                kHoldAt, Vector2(210, 90)));
    hold->color = kAccent;
    hold->color.a = 0;
    hold->gameObject().AddComponent<HoldScreenText>()->text = hold;

    // The pause button sits in the top-right corner: the piece ignores touches from 40 px below
    // its centre upward, so only the top strip of the screen is kept for it.
    Image* pause = image("BtnPause", &hud->transform(), Vector2(1, 1), Vector2(0.5f, 0.5f), kPauseInset,
                         Vector2(kPauseSize, kPauseSize), kShade);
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
    outlined(fps, 2);
    fps->gameObject().SetActive(false);
    GameObject* fpsHost = GameObject::Create("FrameRate", &hud->transform());
    fpsHost->SetActive(false);
    out.fps = fpsHost->AddComponent<frameCount>();
    out.fps->fpsText = fps;
    fpsHost->SetActive(true);

    hud->SetActive(false);
    return hud;
}

GameObject* panelCard(const std::string& name, Transform* group, Vector2 size)
{
    Image* panel = image(name, group, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0), size, kPanel);
    rounded(panel, kPanelRadius);
    return &panel->gameObject();
}

// The Next song card: its cover ("IconSong/Mask/Image"), the caption and the song's "Name".
void buildNextCard(Transform* buttons, UIManager* ui)
{
    const Vector2 size(kResultWidth - 80, 156);
    Button* next = button("Next", buttons, "", Vector2(0, 100), size, kCard);
    onClickUi(next, &UIManager::Next);
    Transform* card = &next->transform();
    const float coverSize = size.y - 32;
    const float coverX = -size.x / 2 + 16 + coverSize / 2;
    Image* frame = image("IconSong", card, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(coverX, 0),
                         Vector2(coverSize, coverSize), kCover);
    rounded(frame, 18);
    frame->raycastTarget = false;
    GameObject* mask = stretched("Mask", &frame->transform());
    GameObject* cover = stretched("Image", &mask->transform());
    Image* art = cover->AddComponent<Image>();
    // The next song's cover shows this two-tone placeholder until its picture arrives.
    art->sprite = ShapeSprites::CornerGradient(0xF07AA8FF, 0x7B5CE6FF);
    art->raycastTarget = false;
    art->preserveAspect = true;

    const float textX = coverX + coverSize / 2 + 24;
    const float textWidth = size.x / 2 - textX - 56;
    Text* caption = label("Caption", card, "", 26, Vector2(0.5f, 0.5f), Vector2(textX + textWidth / 2, 30),
                          Vector2(textWidth, 40), TextAnchor::MiddleLeft);
    caption->color = kAccent;
    keyed(caption, "txt_next");
    Text* name = label("Name", card, "", 36, Vector2(0.5f, 0.5f), Vector2(textX + textWidth / 2, -18),
                       Vector2(textWidth, 56), TextAnchor::MiddleLeft);
    name->fontStyle = FontStyle::Normal;
    oneLine(name, 26);
    // The arrow: two bars meeting at a point.
    for (float angle : {45.0f, -45.0f}) {
        Image* bar = image("Arrow", card, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                           Vector2(size.x / 2 - 40, angle > 0 ? 8 : -8), Vector2(26, 6), kInkSoft);
        bar->transform().SetLocalEulerAngles(Vector3(0, 0, -angle));
        bar->raycastTarget = false;
    }
}

GameObject* buildResultPanel(Transform* group, UIManager* ui)
{
    GameObject* panel = panelCard("Result", group, Vector2(kResultWidth, kResultHeight));
    Transform* p = &panel->transform();
    panel->AddComponent<AudioSource>();
    ui->audioClipCountScore = effect("count_score.wav");
    ui->audioClipCountComplete = effect("count_complete.wav");

    oneLine(label("TextNameSong", p, "", 42, Vector2(0.5f, 0.5f), Vector2(0, kResultHeight / 2 - 70),
                  Vector2(kResultWidth - 60, 64)),
            28);

    // Three stars, the middle one larger and higher; each reveal pops one in over its empty slot.
    for (int i = 0; i < 3; ++i) {
        const bool middle = i == 1;
        const float size = middle ? kStarMiddle : kStarSide;
        const Vector2 at((i - 1) * kStarSpacing, kStarRowY + (middle ? 15.0f : 0.0f));
        diamond("StarSlot" + std::to_string(i + 1), p, at, size, kSlot);
        Image* star = diamond("Star" + std::to_string(i + 1), p, at, size, kAccent);
        AudioSource* sound = star->gameObject().AddComponent<AudioSource>();
        sound->clip = effect("result_star" + std::to_string(i + 1) + ".wav");
        star->gameObject().SetActive(false);
        ui->totalStars.push_back(&star->gameObject());
    }

    Text* score = label("TextScore", p, "0", kResultScoreFont, Vector2(0.5f, 0.5f), Vector2(0, kResultScoreY),
                        Vector2(kResultWidth - 60, kResultScoreHeight));
    score->gameObject().AddComponent<CountScoreComplete>();
    ui->totalScoreTxt = score;
    Text* best = label("TextBest", p, "", 34, Vector2(0.5f, 0.5f), Vector2(0, kBestY),
                       Vector2(kResultWidth - 60, kBestHeight));
    best->color = kInkSoft;
    best->fontStyle = FontStyle::Normal;
    oneLine(best, 24);
    ui->bestScoreTxt = best;
    Text* judgements = label("TextJudgements", p, "", 22, Vector2(0.5f, 0.5f), Vector2(0, kJudgementsY),
                             Vector2(kResultWidth - 60, kJudgementsHeight));
    judgements->fontStyle = FontStyle::Normal;
    judgements->color = kInkSoft;
    judgements->resizeTextForBestFit = true;
    judgements->resizeTextMinSize = 16;
    judgements->resizeTextMaxSize = 22;
    ui->judgementsTxt = judgements;

    GameObject* ranking = uiObject("Ranking", p, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                                   Vector2(0, (kRankingTop + kRankingBottom) / 2),
                                   Vector2(kResultWidth - 60, kRankingTop - kRankingBottom));
    LeaderboardTableView::Create(&ranking->transform());

    GameObject* buttons = uiObject("Buttons", p, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                                   Vector2(0, kResultButtonsY), Vector2(kResultWidth, 400));
    buttons->AddComponent<CanvasGroup>();
    buildNextCard(&buttons->transform(), ui);
    // Replay is there from the first moment of the result, one tap back into the song; the rest of
    // the buttons fade in once the score has counted up.
    Button* replay =
        button("Replay", &buttons->transform(), "txt_replay", Vector2(-137, -95), Vector2(254, 100), kButton);
    replay->gameObject().AddComponent<CanvasGroup>()->ignoreParentGroups = true;
    onClickUi(replay, &UIManager::Replay);
    onClickUi(
        button("Home", &buttons->transform(), "txt_home", Vector2(137, -95), Vector2(254, 100), kButtonQuiet),
        &UIManager::Home);
    panel->SetActive(false);
    return panel;
}

GameObject* buildPausePanel(Transform* group)
{
    // The title and the three buttons keep the same margin to the panel's top and bottom edges.
    GameObject* panel = panelCard("Pause", group, Vector2(kPanelWidth, kPausePanelHeight));
    Transform* p = &panel->transform();
    Text* title =
        label("Title", p, "", 40, Vector2(0.5f, 0.5f), Vector2(0, 235), Vector2(kPanelWidth - 40, 60));
    title->color = kAccent;
    keyed(title, "txt_paused");
    songLabels(p, 145, true);
    button("Resume", p, "txt_resume", Vector2(0, -5), Vector2(320, 100), kButton)->onClick.AddListener([] {
        callGame(&GameManager::ResumeGame);
    });
    onClickUi(button("Replay", p, "txt_replay", Vector2(0, -115), Vector2(320, 90), kButtonQuiet),
              &UIManager::Replay);
    onClickUi(button("Home", p, "txt_home", Vector2(0, -220), Vector2(320, 90), kButtonQuiet),
              &UIManager::Home);
    panel->SetActive(false);
    return panel;
}

GameObject* buildContinuePanel(Transform* group, UIManager* ui)
{
    GameObject* panel = panelCard("Continue", group, Vector2(kContinueWidth, kContinueHeight));
    Transform* p = &panel->transform();
    keyed(label("Title", p, "", 54, Vector2(0.5f, 0.5f), Vector2(0, kContinueHeight / 2 - 90),
                Vector2(kContinueWidth - 60, 80)),
          "txt_continue", false);
    // Why the piece fell, when a miss made it fall.
    Text* why = label("TextWhy", p, "", 30, Vector2(0.5f, 0.5f), Vector2(0, kContinueHeight / 2 - 150),
                      Vector2(kContinueWidth - 60, 44));
    why->color = Color(1, 0.45f, 0.45f, 1);

    // The countdown ring empties as the four seconds run out; the number sits inside it.
    const Vector2 ringAt(0, 130);
    Image* track = image("Ring", p, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), ringAt,
                         Vector2(kRingSize, kRingSize), kSlot);
    track->sprite = ShapeSprites::Ring(kRingLine);
    track->raycastTarget = false;
    Image* fill = image("Fill", p, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), ringAt,
                        Vector2(kRingSize, kRingSize), kAccent);
    fill->sprite = ShapeSprites::Ring(kRingLine);
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Radial360;
    fill->fillOrigin = Image::Origin360Top;
    fill->raycastTarget = false;
    ui->imgFill = fill;
    Text* timer = label("TextTimer", p, "4", 110, Vector2(0.5f, 0.5f), ringAt, Vector2(kRingSize - 40, 150));
    timer->gameObject().AddComponent<CountText>();
    ui->_timerTxt = timer;

    // Diamonds: the game's diamond and the price, "-1" on the first offer.
    Button* diamonds =
        button("DiamondButton", p, "", Vector2(0, -110), Vector2(kOfferButtonWidth, 110), kButton);
    onClickUi(diamonds, &UIManager::onSaveMeByDiamond);
    diamond("Diamond", &diamonds->transform(), Vector2(-40, 0), 36, kInk);
    label("TextDescription", &diamonds->transform(), "-1", 48, Vector2(0.5f, 0.5f), Vector2(58, 0),
          Vector2(120, 90), TextAnchor::MiddleLeft);

    onClickUi(
        button("AdButton", p, "txt_watch_video", Vector2(0, -240), Vector2(kOfferButtonWidth, 100), kVideo),
        &UIManager::onSaveMeByAds);

    Button* decline =
        button("NoThanks", p, "", Vector2(0, -350), Vector2(kOfferButtonWidth, 70), Color(0, 0, 0, 0));
    Text* declineText = label("Text", &decline->transform(), "", 30, Vector2(0.5f, 0.5f), Vector2(0, 0),
                              Vector2(kOfferButtonWidth, 70));
    declineText->color = kInkSoft;
    declineText->fontStyle = FontStyle::Normal;
    keyed(declineText, "txt_no_thanks", false);
    onClickUi(decline, &UIManager::onCloseSaveMe);
    panel->SetActive(false);
    return panel;
}

GameObject* buildPanels(Transform* canvas, UIManager* ui)
{
    Image* group = image("UIPanel", canvas, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0),
                         Vector2(0, 0), kShade);
    RectTransform::Of(group->gameObject())->Stretch();
    buildResultPanel(&group->transform(), ui);
    buildPausePanel(&group->transform());
    buildContinuePanel(&group->transform(), ui);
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
    RectTransform::Of(fill->gameObject())->SetAnchors(Vector2(0, 0), Vector2(0, 1));
    RectTransform::Of(fill->gameObject())->SetSizeDelta(Vector2(0, 0));
    auto* slider = bar->AddComponent<Slider>();
    slider->fillRect = RectTransform::Of(fill->gameObject());
    // The bar shows progress; it takes no finger.
    slider->interactable = false;
    slider->SetValueWithoutNotify(0);
    Text* percent = label("TextPercent", &bar->transform(), "0%", 30, Vector2(0.5f, 0.5f), Vector2(0, -44),
                          Vector2(200, 50));
    out.barLoading = slider;
    out.percentText = percent;
    return &panel->gameObject();
}

GameObject* buildTapToStart(Transform* canvas)
{
    Image* overlay = image("PlayGame", canvas, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0),
                           Vector2(0, 0), Color(0, 0, 0, 0));
    RectTransform::Of(overlay->gameObject())->Stretch();
    // Child 0 pulses while the overlay waits for the tap.
    Text* tap = outlined(label("TapToStart", &overlay->transform(), "", 52, Vector2(0.5f, 0.5f),
                               Vector2(0, kJudgementY), Vector2(600, 100)),
                         4);
    tap->color = kInk;
    keyed(tap, "tap_to_start");
    Button* start = overlay->gameObject().AddComponent<Button>();
    start->targetGraphic = overlay;
    start->onClick.AddListener([] { callGame(&GameManager::StartGame); });
    overlay->gameObject().SetActive(false);
    return &overlay->gameObject();
}

// The countdown back into a run: a big number on a dark disc, so it reads on every floor, low on the
// screen over the stretch the piece has already passed, leaving the course ahead in sight.
GameObject* buildCountdown(Transform* canvas, HudObjects& out)
{
    Image* disc =
        image("Countdown", canvas, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, kCountdownY),
              Vector2(kCountdownSize, kCountdownSize), Color(0.05f, 0.06f, 0.12f, 0.6f));
    disc->sprite = ShapeSprites::Disc();
    disc->raycastTarget = false;
    out.countdownNumber = label("Number", &disc->transform(), "3", kCountdownFont, Vector2(0.5f, 0.5f),
                                Vector2(0, 0), Vector2(kCountdownSize, kCountdownSize));
    disc->gameObject().SetActive(false);
    return &disc->gameObject();
}

// On a wide window the canvas is shorter than the phone's: what stands at a distance from the
// middle of the phone screen is placed from the screen's bottom or top edge instead, and the result
// panel lays its ranking beside its score.
void placeForWideWindows(Transform* canvas)
{
    LayoutSwitch& layout = LayoutSwitch::On(canvas->gameObject());
    // The piece runs lower on a wide window (the camera frames the course closer), so what answers a
    // landing comes down with it; the score leaves the middle for the bottom-left corner, off the course.
    struct FromBottom {
        const char* path;
        float lift;    // canvas units added to the phone's distance from the bottom
        float out = 0; // canvas units further away from the middle, where the course runs
    };
    for (const FromBottom& part :
         {FromBottom{"DisplayGame/Judgement/Word", kWideLandingLift},
          FromBottom{"DisplayGame/Judgement/Side", kWideLandingLift},
          FromBottom{"DisplayGame/HitErrorMeter", kWideLandingLift},
          FromBottom{"DisplayGame/ComboText", kWideLandingLift, -kWideSideOut},
          FromBottom{"DisplayGame/HoldScreenText", kWideLandingLift, kWideSideOut},
          FromBottom{"PlayGame/TapToStart", kWideLandingLift}, FromBottom{"Countdown", kWideCountdownLift}})
        if (Transform* found = canvas->Find(part.path))
            layout.Wide(*RectTransform::Of(found->gameObject()),
                        [part](RectTransform& rect, const ScreenLayout&) {
                            rect.SetAnchors(Vector2(0.5f, 0), Vector2(0.5f, 0));
                            rect.SetAnchoredPosition(rect.anchoredPosition() +
                                                     Vector2(part.out, kPhoneHalfHeight + part.lift));
                        });
    if (Transform* score = canvas->Find("DisplayGame/Score"))
        layout.Wide(*RectTransform::Of(score->gameObject()), [](RectTransform& rect, const ScreenLayout&) {
            rect.SetAnchors(Vector2(0, 0), Vector2(0, 0));
            rect.SetAnchoredPosition(kWideScoreAt);
        });
    // The stars' slots sit on the progress bar, a fixed distance below the top edge.
    if (Transform* stars = canvas->Find("DisplayGame/Stars"))
        layout.Wide(*RectTransform::Of(stars->gameObject()), [](RectTransform& rect, const ScreenLayout&) {
            rect.SetAnchors(Vector2(0.5f, 1), Vector2(0.5f, 1));
            rect.SetSizeDelta(Vector2(720, 2 * kPhoneHalfHeight));
            rect.SetAnchoredPosition(Vector2(0, -kPhoneHalfHeight));
        });

    Transform* result = canvas->Find("UIPanel/Result");
    if (!result)
        return;
    layout.Wide(*RectTransform::Of(result->gameObject()), [](RectTransform& rect, const ScreenLayout&) {
        rect.SetSizeDelta(Vector2(2 * kResultWidth + 60, kWideResultHeight));
    });
    // The phone panel's column without its ranking band, split at the band: the part above moves
    // down, the buttons below move up, and the ranking takes the right column's full height.
    const float shift = (kResultHeight - kWideResultHeight) / 2;
    for (int i = 0; i < result->childCount(); ++i) {
        Transform* part = result->GetChild(i);
        const std::string& name = part->gameObject().name;
        RectTransform& rect = *RectTransform::Of(part->gameObject());
        if (name == "Ranking") {
            layout.Wide(rect, [](RectTransform& r, const ScreenLayout&) {
                r.SetAnchoredPosition(Vector2(kWideColumnX, 0));
                r.SetSizeDelta(Vector2(kWideRankingWidth, kWideResultHeight - 80));
            });
        } else {
            const float dy = name == "Buttons" ? shift : -shift;
            layout.Wide(rect, [dy](RectTransform& r, const ScreenLayout&) {
                r.SetAnchoredPosition(r.anchoredPosition() + Vector2(-kWideColumnX, dy));
            });
        }
    }
    // The continue offer is a tall card: on a landscape window it shrinks to keep a margin.
    if (Transform* offer = canvas->Find("UIPanel/Continue"))
        layout.Wide(*RectTransform::Of(offer->gameObject()), [](RectTransform& rect, const ScreenLayout& l) {
            const float fit = l.FitHeight(kContinueHeight, 10);
            rect.gameObject().transform().localScale = Vector3(fit, fit, 1);
        });
}

} // namespace

HudObjects BuildHud(Transform* canvas)
{
    HudObjects out;
    GameObject* host = &canvas->gameObject();
    // Built before its Start runs: Start takes the panels and fills the song labels.
    UIManager* ui = host->AddComponent<UIManager>();
    out.uiManager = ui;

    out.displayGame = buildHudRoot(canvas, ui, out);
    // The landing sounds play from an object that stays shown when the HUD gives way to a panel.
    GameObject* effects = GameObject::Create("LandingSounds", canvas);
    ui->landingSounds = effects->AddComponent<AudioSource>();
    ui->audioClipHit = effect("hit.wav");
    ui->audioClipMiss = effect("miss.wav");
    out.playgame = buildTapToStart(canvas);
    out.countdown = buildCountdown(canvas, out);
    out.uiPanel = buildPanels(canvas, ui);
    out.loading = buildLoading(canvas, out);

    ui->_displayGame = out.displayGame;
    ui->_loading = out.loading;
    ui->_uiPanel = out.uiPanel;
    placeForWideWindows(canvas);
    return out;
}
