// UIAlert: a centred card over a dimmed screen. The card grows with its message; the buttons size to
// their words and line up from the right, OK outermost.
#include "app/dialogs/UIAlert.h"
#include "platform/core/SingleInstance.h"

#include "app/dialogs/FadeCanvas.h"
#include "app/store/Language.h"
#include "platform/core/Transform.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

// Look of the alert.
const Color kDim(0.02f, 0.03f, 0.07f, 0.66f);
const Color kCard(0.11f, 0.12f, 0.20f, 1);
const Color kInk(1, 1, 1, 1);
const Color kInkSoft(0.80f, 0.83f, 0.95f, 1);
const Color kOk(1, 0.78f, 0.25f, 1);
const Color kOkInk(0.10f, 0.08f, 0.05f, 1);
const Color kCancel(0.24f, 0.26f, 0.38f, 1);
constexpr float kCardWidth = 600;
constexpr float kMessageWidth = 520;
// The message starts 120 below the card's top and the buttons' upper edge is 36 + 84 = 120 above
// its bottom, so 270 leaves a gap of 30 between them.
constexpr float kExtraHeight = 270; // title, padding and the button row around the message
constexpr float kButtonHeight = 84;
constexpr float kButtonPad = 50, kButtonGap = 10;
constexpr float kFadeSeconds = 0.2f;
const char* const kFont = "Noto Sans";

Text* label(GameObject* parent, const std::string& name, int size, FontStyle style, Color color)
{
    GameObject* go = GameObject::Create(name, &parent->transform());
    Text* t = go->AddComponent<Text>();
    t->font = kFont;
    t->fontSize = size;
    t->fontStyle = style;
    t->color = color;
    t->alignment = TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
}

// Builds either button; the member pointer says which handler a tap calls. The pivot is on the
// right edge, so when caption changes the provisional width of 200 the button grows to the left
// and its right edge stays put.
GameObject* button(GameObject* card, const std::string& name, Color color, Color ink,
                   void (UIAlert::*onClick)(), UIAlert* alert)
{
    GameObject* go = GameObject::Create(name, &card->transform());
    RectTransform::Of(*go)->Place({1, 0}, {1, 0.5f}, {-40, 36 + kButtonHeight / 2}, {200, kButtonHeight});
    Image* img = go->AddComponent<Image>();
    img->sprite = ShapeSprites::RoundedRect(30);
    img->type = Image::Type::Sliced;
    img->color = color;
    Button* b = go->AddComponent<Button>();
    b->targetGraphic = img;
    // The listener holds a Ref rather than the bare pointer, so a click after the alert is
    // destroyed does nothing.
    Ref<UIAlert> self(alert);
    b->onClick.AddListener([self, onClick] {
        if (self)
            (self.get()->*onClick)();
    });
    Text* t = label(go, "Text", 30, FontStyle::Bold, ink);
    t->wrap = false;
    RectTransform::Of(t->gameObject())->Stretch();
    return go;
}

// The button's caption, then its width from the caption's own width.
void caption(GameObject* button, const std::string& text)
{
    // The child is found by the name button() gave it, so the two must agree; without it the
    // button keeps its old width.
    Transform* child = button->transform().Find("Text");
    Text* t = child ? child->gameObject().GetComponent<Text>() : nullptr;
    if (!t)
        return;
    t->text = Language::ToUpper(text);
    RectTransform* rect = RectTransform::Of(*button);
    // Measured after the upper-casing, which changes the width: a caption 90 wide makes a button
    // 140 wide.
    rect->SetSizeDelta({t->preferredWidth() + kButtonPad, rect->sizeDelta().y});
}

} // namespace

// The root stays active and only the panel is switched on and off, so Instance can be found while
// the alert is hidden. Awake does no more than take the instance, which is why the fields can be
// filled in after AddComponent.
UIAlert* UIAlert::Create(Transform* canvas)
{
    GameObject* root = GameObject::Create("UIAlert", canvas);
    RectTransform::Of(*root)->Stretch();
    UIAlert* alert = root->AddComponent<UIAlert>();

    GameObject* panel = GameObject::Create("Panel", &root->transform());
    RectTransform::Of(*panel)->Stretch();
    panel->AddComponent<Image>()->color = kDim; // takes every touch while the alert is open
    panel->AddComponent<CanvasGroup>();

    GameObject* card = GameObject::Create("Message", &panel->transform());
    RectTransform::Of(*card)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kCardWidth, 400});
    Image* back = card->AddComponent<Image>();
    back->sprite = ShapeSprites::RoundedRect(36);
    back->type = Image::Type::Sliced;
    back->color = kCard;

    Text* title = label(card, "Title", 40, FontStyle::Bold, kInk);
    RectTransform::Of(title->gameObject())->Place({0.5f, 1}, {0.5f, 1}, {0, -44}, {kMessageWidth, 60});
    title->wrap = false;
    Text* message = label(card, "Text", 30, FontStyle::Normal, kInkSoft);
    RectTransform::Of(message->gameObject())->Place({0.5f, 1}, {0.5f, 1}, {0, -120}, {kMessageWidth, 40});
    message->lineSpacing = 1.15f;

    alert->panel = panel;
    alert->bgMessage = back;
    alert->textTitle = title;
    alert->textMessage = message;
    alert->buttonOk = button(card, "ButtonOk", kOk, kOkInk, &UIAlert::onClickOk, alert);
    alert->buttonCancel = button(card, "ButtonCancel", kCancel, kInk, &UIAlert::onClickCancel, alert);
    panel->SetActive(false);
    return alert;
}

void UIAlert::Awake()
{
    platform::TakeInstance(Instance, this);
}

void UIAlert::OnDestroy()
{
    platform::ReleaseInstance(Instance, this);
}

// Stays true during the fade-out, since the panel is deactivated only when the fade ends.
bool UIAlert::IsShowing()
{
    return Instance && Instance->panel && Instance->panel->activeInHierarchy();
}

// There is one alert and no queue: a second call overwrites the texts and callbacks of the first.
// Without an alert in the scene the call does nothing and neither callback runs.
void UIAlert::Show(const std::string& title, const std::string& message,
                   const std::vector<std::string>& buttons, Callback onOk, Callback onCancel)
{
    UIAlert* alert = Instance;
    if (!alert || !alert->panel)
        return;
    alert->_onOk = std::move(onOk);
    alert->_onCancel = std::move(onCancel);
    if (alert->textTitle)
        alert->textTitle->text = title;
    if (alert->textMessage) {
        alert->textMessage->text = message;
        RectTransform* messageRect = RectTransform::Of(alert->textMessage->gameObject());
        // Read after the text is set, at the fixed message width. A message 70 high gives a card
        // of 340.
        const float height = alert->textMessage->preferredHeight();
        messageRect->SetSizeDelta({messageRect->sizeDelta().x, height});
        if (alert->bgMessage) {
            RectTransform* card = RectTransform::Of(alert->bgMessage->gameObject());
            card->SetSizeDelta({card->sizeDelta().x, height + kExtraHeight});
        }
    }

    GameObject* ok = alert->buttonOk.get();
    GameObject* cancel = alert->buttonCancel.get();
    if (ok)
        caption(ok, buttons.empty() ? Language::Get("txt_ok") : buttons[0]);
    if (cancel) {
        // The second caption decides whether there is a cancel button; captions beyond the second
        // are ignored.
        cancel->SetActive(buttons.size() > 1);
        if (buttons.size() > 1)
            caption(cancel, buttons[1]);
        if (ok) {
            // Both buttons hang from the card's lower-right corner by their right edge.
            RectTransform* okRect = RectTransform::Of(*ok);
            RectTransform* cancelRect = RectTransform::Of(*cancel);
            // The OK button must have its caption by now, as its final width places the cancel
            // button: with its right edge at -40 and a width of 140, the cancel button's right
            // edge goes to -40 - 140 - 10 = -190.
            const Vector2 at = okRect->anchoredPosition();
            cancelRect->SetAnchoredPosition(
                {at.x - okRect->sizeDelta().x - kButtonGap, cancelRect->anchoredPosition().y});
        }
    }

    // The alert draws above whatever the scene added to the canvas after it.
    alert->transform().SetAsLastSibling();
    alert->panel->SetActive(true);
    // Also stops a fade-out still running on the panel, so the earlier Hide neither switches the
    // panel off again nor runs its onComplete.
    FadeCanvas::FadeIn(alert->panel.get(), kFadeSeconds);
}

// With no alert to fade, onComplete runs before the call returns; otherwise it waits for the fade.
// The stored OK and cancel callbacks are not called from here unless passed in.
void UIAlert::Hide(Callback onComplete)
{
    UIAlert* alert = Instance;
    if (!alert || !alert->panel) {
        if (onComplete)
            onComplete();
        return;
    }
    // The fade has no host and runs on the persistent runner, so it can outlast the scene; hence
    // the Ref. The panel is switched off before onComplete, so a callback that shows another alert
    // does not have it hidden again.
    Ref<GameObject> panel = alert->panel;
    FadeCanvas::FadeOut(panel.get(), kFadeSeconds, [panel, onComplete] {
        if (panel)
            panel->SetActive(false);
        if (onComplete)
            onComplete();
    });
}

void UIAlert::onClickOk()
{
    // The callback is handed to Hide instead of being called here, so it runs once the alert has
    // left the screen.
    Callback then = _onOk;
    Hide(then);
}

void UIAlert::onClickCancel()
{
    Callback then = _onCancel;
    Hide(then);
}

// False leaves the key to the caller. An open alert takes the key even when it has no callbacks.
// Another press during the fade-out replaces that fade along with its callback, so the callback
// runs once.
bool UIAlert::backPressed()
{
    if (!IsShowing())
        return false;
    Callback then = Instance->_onCancel ? Instance->_onCancel : Instance->_onOk;
    Hide(then);
    return true;
}
