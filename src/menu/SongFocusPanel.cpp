// SongFocusPanel: built in code beside the song list; the list keeps the phone column's width on the
// left and the panel takes the rest of the page.
#include "menu/SongFocusPanel.h"

#include "Library/Download.h"
#include "app/progress/LevelData.h"
#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "menu/MenuArt.h"
#include "menu/MenuWidgets.h"
#include "menu/SongsTableView.h"
#include "platform/core/GameObject.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutSwitch.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;
using namespace MenuWidgets;

namespace {

const Color kPanel(1, 1, 1, 0.06f);
const Color kCoverBack(0.16f, 0.18f, 0.30f, 1);
const Color kPlay = Color::FromHex(0xFA5C73);
const Color kStarOff(1, 1, 1, 0.22f);
constexpr uint32_t kCoverWarm = 0xF07AA8FF, kCoverCool = 0x7B5CE6FF;
constexpr float kListWidth = 760; // the phone list's 720 and a margin
constexpr float kMargin = 28;
constexpr float kCoverSize = 240;
constexpr float kStarSize = 52;

Text* line(Transform* parent, const std::string& nameOf, int size, FontStyle style, Color color, float y,
           float height)
{
    Text* t = text(parent, nameOf, size, style, color, TextAnchor::MiddleCenter);
    RectTransform* rect = RectTransform::Of(t->gameObject());
    rect->SetAnchors({0, 1}, {1, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetSizeDelta({-2 * kMargin, height});
    rect->SetAnchoredPosition({0, y});
    t->ellipsis = true;
    return t;
}

} // namespace

SongFocusPanel* SongFocusPanel::Create(Transform* page, SongsTableView* songs)
{
    Image* back = image("SongFocus", page, kPanel);
    back->sprite = ShapeSprites::RoundedRect(kCorner);
    back->type = Image::Type::Sliced;
    back->raycastTarget = false;
    GameObject* root = &back->gameObject();
    // The left inset of kListWidth keeps clear the column that the Wide rule below hands to the
    // list; the two must change together or the panel and the list overlap.
    RectTransform::Of(*root)->Stretch({kListWidth, kMargin}, {kMargin, kMargin});
    Transform* p = &root->transform();
    auto* panel = root->AddComponent<SongFocusPanel>();
    panel->songs = songs;

    Image* frame = image("Cover", p, kCoverBack);
    frame->sprite = ShapeSprites::RoundedRect(kCorner);
    frame->type = Image::Type::Sliced;
    frame->raycastTarget = false;
    RectTransform::Of(frame->gameObject())->Place({0.5f, 1}, {0.5f, 1}, {0, -40}, {kCoverSize, kCoverSize});
    Image* art = image("Image", &frame->transform(), kInk);
    art->sprite = ShapeSprites::CornerGradient(kCoverWarm, kCoverCool);
    art->preserveAspect = true;
    art->raycastTarget = false;
    RectTransform::Of(art->gameObject())->Stretch({10, 10}, {10, 10});
    panel->cover = art;

    // Lower edge of the cover plus a gap: -40 - 240 - 20 = -300. The lines below hang from it:
    // name at -300, artist at -366, stars at -430, best score at -496.
    const float below = -40 - kCoverSize - 20;
    panel->name = line(p, "Name", 46, FontStyle::Bold, kInk, below, 64);
    panel->artist = line(p, "Songer", 30, FontStyle::Normal, kInkSoft, below - 66, 44);

    GameObject* row = uiObject("Stars", p);
    // The width is three stars and the two gaps of 20 between them: 3 * 52 + 40 = 196. The stars
    // start at 0, 72 and 144, so the last one ends exactly at 196.
    RectTransform::Of(*row)->Place({0.5f, 1}, {0.5f, 1}, {0, below - 130}, {3 * kStarSize + 40, kStarSize});
    for (int i = 0; i < 3; ++i) {
        Image* star = image("star" + std::to_string(i + 1), &row->transform(), kStarOff);
        star->sprite = MenuArt::Star();
        star->raycastTarget = false;
        RectTransform::Of(star->gameObject())
            ->Place({0, 0.5f}, {0, 0.5f}, {static_cast<float>(i) * (kStarSize + 20), 0},
                    {kStarSize, kStarSize});
        panel->stars[i] = star;
    }
    panel->best = line(p, "Best", 30, FontStyle::Normal, kInkSoft, below - 196, 44);

    Image* play = image("Play", p, kPlay);
    play->sprite = ShapeSprites::RoundedRect(28);
    play->type = Image::Type::Sliced;
    RectTransform::Of(play->gameObject())->Place({0.5f, 0}, {0.5f, 0}, {0, 36}, {320, 96});
    Text* caption = languageLabel(&play->transform(), "Text", "txt_play", 40, kInk, TextAnchor::MiddleCenter);
    caption->fontStyle = FontStyle::Bold;
    caption->resizeTextForBestFit = true;
    caption->resizeTextMinSize = 22;
    caption->resizeTextMaxSize = 40;
    panel->playGroup = play->gameObject().AddComponent<CanvasGroup>();
    Button* button = play->gameObject().AddComponent<Button>();
    button->targetGraphic = play;
    Ref<SongFocusPanel> self = panel;
    // The handler holds a Ref to the panel instead of a bare pointer and tests it, and the list
    // behind it, before the call, so a click does nothing once either is gone.
    button->onClick.AddListener([self] {
        if (self && self->songs)
            self->songs->playFocused();
    });

    // Only a wide window has the room; the phone keeps its one column as it always was.
    root->SetActive(false);
    LayoutSwitch::On(page->gameObject())
        .Wide(*RectTransform::Of(songs->gameObject()),
              [](RectTransform& list, const ScreenLayout&) {
                  list.SetAnchors({0, 0}, {0, 1});
                  list.SetPivot({0, 0.5f});
                  list.SetSizeDelta({kListWidth, 0});
                  list.SetAnchoredPosition({0, 0});
              })
        .Then([panelObject = Ref<GameObject>(root)](const ScreenLayout& layout) {
            if (panelObject)
                panelObject->SetActive(layout.wide());
        });
    return panel;
}

void SongFocusPanel::Update()
{
    Show();
}

// Asks the list for its focus afresh on each call and keeps no row pointer between calls, because
// the list deletes and re-lays rows. The remembered id and language make the usual frame cheap:
// the texts and cover are filled only when one of them has changed.
void SongFocusPanel::Show()
{
    const auto* row = songs ? songs->focusedSongRow() : nullptr;
    // The button is handled before the early returns below, so it dims even when no song row is in
    // focus. In that case the last song's texts and cover stay on the panel.
    if (playGroup) {
        const bool playable = songs && songs->canPlayFocused();
        playGroup->alpha = playable ? 1.0f : 0.4f;
        playGroup->interactable = playable;
    }
    if (!row)
        return;
    const std::string id = row->data.Get("IdMusic").Value();
    const std::string language = Stored::GetLanguage();
    // The best score and stars change only with a run, which leaves the menu; a new focus or a new
    // language fills the panel again.
    if (id == shownId && language == shownLanguage)
        return;
    shownId = id;
    shownLanguage = language;
    if (name)
        name->text = row->data.Get("Name").Value();
    if (artist)
        artist->text = row->data.Get("Songer").Value();
    if (cover) {
        // The placeholder goes in first, so the previous song's cover does not stay under the new
        // name while the download runs, and a song without an image keeps the gradient.
        cover->sprite = ShapeSprites::CornerGradient(kCoverWarm, kCoverCool);
        const std::string image = row->data.Get("Image").Value();
        if (!image.empty())
            Library::Download::downloadImage(this, cover.get(), image);
    }
    const int earned = LevelData::getStar(id);
    // With two stars earned, indexes 0 and 1 take the star colour and index 2 stays dim.
    for (int i = 0; i < 3; ++i)
        if (stars[i])
            stars[i]->color = i < earned ? kStarColor : kStarOff;
    if (best) {
        const int score = LevelData::getScore(id);
        // A score of zero clears the line, which also removes the best score of the song shown
        // before.
        best->text = score > 0 ? Language::Format(Language::Get("txt_best"), std::to_string(score)) : "";
    }
}
