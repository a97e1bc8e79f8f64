// UIBoxLanguage: a card over a dimmed screen with the title, the language list and a close control;
// it fades in and out over 0.2 s.
#include "menu/UIBoxLanguage.h"
#include "platform/core/SingleInstance.h"

#include "app/dialogs/FadeCanvas.h"
#include "app/store/Language.h"
#include "menu/LanguageTableView.h"
#include "menu/MenuWidgets.h"
#include "platform/core/Transform.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutSwitch.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

using namespace platform;

namespace {

// Builds the language picker and opens and closes it through the one box held in Instance. Create
// leaves the panel inactive, and Show stores the caller's callback, activates the panel and fades
// it in. The close button and the back key both end in onClickClose, which passes that callback to
// Hide, and Hide runs it once the fade-out is over. Whether the box counts as showing is read from
// the panel, not from a flag.
const Color kDim(0.02f, 0.03f, 0.07f, 0.7f);
const Color kCard = Color::FromHex(0x1E2148);
const Color kInk(1, 1, 1, 1);
const Color kClose = Color::FromHex(0x3A3F73);
constexpr float kFadeSeconds = 0.2f;
constexpr float kCardHeight = 1040;

} // namespace

UIBoxLanguage* UIBoxLanguage::Create(Transform* canvas)
{
    GameObject* root = GameObject::Create("UIBoxLanguage", canvas);
    RectTransform::Of(*root)->Stretch();
    UIBoxLanguage* box = root->AddComponent<UIBoxLanguage>();

    GameObject* panel = GameObject::Create("Panel", &root->transform());
    RectTransform::Of(*panel)->Stretch();
    panel->AddComponent<Image>()->color = kDim;
    // Sits on the panel rather than the card, so the dimmed backdrop and the card fade as one.
    panel->AddComponent<CanvasGroup>();

    GameObject* card = GameObject::Create("Box", &panel->transform());
    RectTransform::Of(*card)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, kCardHeight});
    // A wide window is shorter than the card: the card keeps a margin and its list shows fewer rows.
    LayoutSwitch::On(*root).Wide(
        *RectTransform::Of(*card), [](RectTransform& rect, const ScreenLayout& layout) {
            // The width stays 640. The height stays 1040 as long as the canvas has room for that
            // and both margins, and shrinks with the canvas below that.
            rect.SetSizeDelta(
                {640, std::min(kCardHeight, layout.minCanvasHeight - 2 * MenuWidgets::kWideMargin)});
        });
    Image* back = card->AddComponent<Image>();
    back->sprite = ShapeSprites::RoundedRect(36);
    back->type = Image::Type::Sliced;
    back->color = kCard;

    GameObject* titleObject = GameObject::Create("Title", &card->transform());
    // Shifted left to leave room for the close button: from the card's middle the title spans -260
    // to 200, and the button starts at 222.
    RectTransform::Of(*titleObject)->Place({0.5f, 1}, {0.5f, 1}, {-30, -30}, {460, 70});
    Text* title = titleObject->AddComponent<Text>();
    title->text = Language::Get("txt_language");
    title->fontSize = 40;
    title->fontStyle = FontStyle::Bold;
    title->color = kInk;
    title->alignment = TextAnchor::MiddleLeft;
    title->raycastTarget = false;

    GameObject* close = GameObject::Create("Close", &card->transform());
    RectTransform::Of(*close)->Place({1, 1}, {0.5f, 0.5f}, {-62, -66}, {72, 72});
    Image* closeBack = close->AddComponent<Image>();
    closeBack->sprite = ShapeSprites::Disc();
    closeBack->color = kClose;
    Button* closeButton = close->AddComponent<Button>();
    closeButton->targetGraphic = closeBack;
    Ref<UIBoxLanguage> self(box);
    closeButton->onClick.AddListener([self] {
        if (self)
            self->onClickClose();
    });
    GameObject* cross = GameObject::Create("Text", &close->transform());
    RectTransform::Of(*cross)->Stretch();
    Text* crossText = cross->AddComponent<Text>();
    crossText->text = "\u2715";
    crossText->fontSize = 34;
    crossText->color = kInk;
    crossText->alignment = TextAnchor::MiddleCenter;
    // Lets a press on the cross reach the disc behind it, which is the button's target.
    crossText->raycastTarget = false;

    GameObject* list = GameObject::Create("List", &card->transform());
    // The 130 at the top clears the title, which ends 100 below the card's edge, and the close
    // button, which ends at 102. Being stretched, the list shrinks with the card in a wide window.
    RectTransform::Of(*list)->Stretch({20, 24}, {20, 130});
    box->languages = LanguageTableView::Create(&list->transform(), title);
    box->panel = panel;
    // Only the panel is switched off. The root and its component stay active, and Show needs to
    // activate nothing else.
    panel->SetActive(false);
    return box;
}

void UIBoxLanguage::Awake()
{
    platform::TakeInstance(Instance, this);
}

void UIBoxLanguage::OnDestroy()
{
    platform::ReleaseInstance(Instance, this);
}

bool UIBoxLanguage::IsShowing()
{
    // Stays true during the fade-out, because Hide deactivates the panel only when the fade ends.
    return Instance && Instance->panel && Instance->panel->activeInHierarchy();
}

void UIBoxLanguage::Show(Callback onClose)
{
    UIBoxLanguage* box = Instance;
    if (!box || !box->panel)
        return;
    // Replaces the callback of an earlier Show, and a call without one clears it.
    box->_onClose = std::move(onClose);
    // The last sibling is drawn on top, so the box covers whatever else is on the canvas.
    box->transform().SetAsLastSibling();
    box->panel->SetActive(true);
    FadeCanvas::FadeIn(box->panel.get(), kFadeSeconds);
}

void UIBoxLanguage::Hide(Callback onComplete)
{
    UIBoxLanguage* box = Instance;
    // With no box to fade, onComplete runs at once, so a caller waiting on it still goes on.
    if (!box || !box->panel) {
        if (onComplete)
            onComplete();
        return;
    }
    Ref<GameObject> panel = box->panel;
    // The panel goes inactive before onComplete runs, so the callback already finds IsShowing
    // false and may open something else.
    FadeCanvas::FadeOut(panel.get(), kFadeSeconds, [panel, onComplete] {
        if (panel)
            panel->SetActive(false);
        if (onComplete)
            onComplete();
    });
}

void UIBoxLanguage::onClickClose()
{
    // Hide does not look at _onClose itself, so calling Hide directly closes the box without
    // running the callback given to Show.
    Callback then = _onClose;
    Hide(then);
}

bool UIBoxLanguage::backPressed()
{
    // False tells the caller that the key was not used here. Past this check Instance is known to
    // be set.
    if (!IsShowing())
        return false;
    Instance->onClickClose();
    return true;
}
