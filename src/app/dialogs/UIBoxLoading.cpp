// UIBoxLoading: a small card with a spinning ring and a message over a dimmed screen; it takes every
// touch while it is up.
#include "app/dialogs/UIBoxLoading.h"
#include "platform/core/SingleInstance.h"

#include "app/store/Language.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

const Color kDim(0.02f, 0.03f, 0.07f, 0.55f);
const Color kCard(0.11f, 0.12f, 0.20f, 1);
const Color kInk(1, 1, 1, 1);
const Color kSpinner(1, 0.78f, 0.25f, 1);
constexpr float kIconSize = 56;
// The text starts 24 + 56 + 26 = 106 from the card's left edge, so 130 leaves 24 on the right, the
// same as the left padding. A message 200 wide gives a card of 330.
constexpr float kExtraWidth = 130; // the icon and the padding beside the message

} // namespace

// Only the panel is hidden; the root with the component stays active, so Show can reach the box
// through Instance.
UIBoxLoading* UIBoxLoading::Create(Transform* canvas)
{
    GameObject* root = GameObject::Create("UIBoxLoading", canvas);
    RectTransform::Of(*root)->Stretch();
    UIBoxLoading* box = root->AddComponent<UIBoxLoading>();

    GameObject* panel = GameObject::Create("Panel", &root->transform());
    RectTransform::Of(*panel)->Stretch();
    panel->AddComponent<Image>()->color = kDim;

    GameObject* card = GameObject::Create("Bg", &panel->transform());
    RectTransform::Of(*card)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {360, 120});
    Image* back = card->AddComponent<Image>();
    back->sprite = ShapeSprites::RoundedRect(30);
    back->type = Image::Type::Sliced;
    back->color = kCard;
    // The card's own close control: a tap on it dismisses the box.
    Button* close = card->AddComponent<Button>();
    close->targetGraphic = back;
    Ref<UIBoxLoading> self(box);
    close->onClick.AddListener([self] {
        if (self)
            self->onCloseBox();
    });

    GameObject* icon = GameObject::Create("IconLoading", &card->transform());
    // The pivot is the icon's centre, so it turns in place; the centre at 24 + 28 = 52 puts its
    // left edge at 24.
    RectTransform::Of(*icon)->Place({0, 0.5f}, {0.5f, 0.5f}, {24 + kIconSize / 2, 0}, {kIconSize, kIconSize});
    Image* ring = icon->AddComponent<Image>();
    ring->sprite = ShapeSprites::Ring(0.14f);
    ring->type = Image::Type::Filled;
    ring->fillMethod = Image::FillMethod::Radial360;
    ring->fillOrigin = Image::Origin360Top;
    ring->fillAmount = 0.75f; // an open ring shows the turning
    ring->color = kSpinner;
    // The ring and the text let touches through, so a tap on either still reaches the card's
    // button.
    ring->raycastTarget = false;

    GameObject* label = GameObject::Create("Text", &card->transform());
    RectTransform::Of(*label)->Place({0, 0.5f}, {0, 0.5f}, {24 + kIconSize + 26, 0}, {400, 60});
    Text* text = label->AddComponent<Text>();
    text->fontSize = 30;
    text->color = kInk;
    text->wrap = false;
    text->alignment = TextAnchor::MiddleLeft;
    text->raycastTarget = false;

    box->panel = panel;
    box->bgMessage = back;
    box->iconLoading = ring;
    box->textMessage = text;
    box->rectTransformIconLoading = RectTransform::Of(*icon);
    panel->SetActive(false);
    return box;
}

void UIBoxLoading::Awake()
{
    platform::TakeInstance(Instance, this);
}

void UIBoxLoading::OnDestroy()
{
    platform::ReleaseInstance(Instance, this);
}

// Only an absent message gives the "please_wait" text; an empty string is shown as it is. Calls
// are not counted: a second Show replaces the text, and a single Hide closes the box.
void UIBoxLoading::Show(const std::optional<std::string>& message)
{
    UIBoxLoading* box = Instance;
    if (!box || !box->panel)
        return;
    if (box->textMessage) {
        box->textMessage->text = message ? *message : Language::Get("please_wait");
        RectTransform* textRect = RectTransform::Of(box->textMessage->gameObject());
        // The text does not wrap, so its preferred width is that of the whole line and the card
        // widens with it, with no upper limit.
        const float width = box->textMessage->preferredWidth();
        textRect->SetSizeDelta({width, textRect->sizeDelta().y});
        if (box->bgMessage) {
            RectTransform* card = RectTransform::Of(box->bgMessage->gameObject());
            card->SetSizeDelta({width + kExtraWidth, card->sizeDelta().y});
        }
    }
    // The ring starts from the same angle each time the box is shown.
    if (box->rectTransformIconLoading)
        box->rectTransformIconLoading->transform().SetLocalEulerAngles({0, 0, 0});
    // Moves the box to the end of its siblings so that it draws over those added to the canvas
    // later.
    box->transform().SetAsLastSibling();
    box->panel->SetActive(true);
    box->isRotate = true;
}

// Takes effect at once, without a fade, and does nothing when the scene has no box.
void UIBoxLoading::Hide()
{
    UIBoxLoading* box = Instance;
    if (!box)
        return;
    if (box->panel)
        box->panel->SetActive(false);
    box->isRotate = false;
}

bool UIBoxLoading::IsShowing()
{
    return Instance && Instance->panel && Instance->panel->activeInHierarchy();
}

// Closes the box only; whatever showed it is not told and its work is not stopped.
void UIBoxLoading::onCloseBox()
{
    Hide();
}

void UIBoxLoading::Update()
{
    // The component sits on the root, outside the panel, so hiding the panel does not by itself
    // stop the turning; isRotate, switched by Show and Hide, does.
    if (!isRotate || !rectTransformIconLoading)
        return;
    Transform& t = rectTransformIconLoading->transform();
    Vector3 angles = t.localEulerAngles();
    // Multiplying by frame time makes speed a rate in degrees a second; lowering z turns the ring
    // clockwise.
    t.SetLocalEulerAngles({angles.x, angles.y, angles.z - speed * Time::deltaTime});
}
