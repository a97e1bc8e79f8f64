// UpdateDiamonds: children "Bg", "Diamond" and "TextDiamond" share the counter's right edge as their
// origin: the plate spans the text, a gap and the icon with a margin on each side, and the icon sits
// inside the plate's left end.
#include "menu/UpdateDiamonds.h"

#include "app/scene/EventManager.h"
#include "app/services/UserController.h"
#include "menu/MenuWidgets.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <string>

using namespace platform;
using namespace MenuWidgets;

namespace {

// Scene values.
constexpr float kHeight = 76, kTextRight = -20, kDiamondSize = 34;
// The icon turned by 45° spans its diagonal; a margin on its left, a gap to the digits.
constexpr float kDiamondSpan = kDiamondSize * 1.4143f, kLeftMargin = 16, kGapToText = 10;
const Color kDiamondColor = Color::FromHex(0x6FE3FF);

// Awake and OnDestroy both build their listener here, so the removal names the same object and
// method as the registration did.
EventManager::Listener listener(UpdateDiamonds* counter)
{
    return EventManager::Listener::Bind(counter, &UpdateDiamonds::redraw);
}

} // namespace

void UpdateDiamonds::Awake()
{
    EventManager::AddEventListener("updateDiamonds", listener(this));
    if (Transform* child = transform().Find("Bg"))
        bg = child->gameObject().GetComponent<Image>();
    if (Transform* child = transform().Find("Diamond"))
        imageDiamond = child->gameObject().GetComponent<Image>();
    if (Transform* child = transform().Find("TextDiamond"))
        textDiamond = child->gameObject().GetComponent<Text>();
    // Shows the current balance at once; without this the "0" set in Create would stand until the
    // next "updateDiamonds" event.
    redraw();
}

void UpdateDiamonds::OnDestroy()
{
    EventManager::RemoveEventListener("updateDiamonds", listener(this));
}

// Lays the row out from right to left, with x growing more negative. With digits 60 wide, left is
// -20 - 60 - 10 - 48.1 - 16 = -154.1, so the icon's centre lands at -114.1 and the plate becomes
// 154.1 wide. Without the text there is nothing to measure and nothing moves; a missing icon or
// plate is just skipped.
void UpdateDiamonds::redraw()
{
    if (!textDiamond)
        return;
    // The new digits must be in place before preferredWidth is read, or the plate would fit the
    // previous balance.
    textDiamond->text = std::to_string(UserController::GetDiamonds());
    const float left = textDiamond->transform().localPosition.x - textDiamond->preferredWidth() - kGapToText -
                       kDiamondSpan - kLeftMargin;
    if (imageDiamond)
        imageDiamond->transform().localPosition = Vector3(left + kLeftMargin + kDiamondSpan / 2, 0, 0);
    if (bg) {
        RectTransform* plate = RectTransform::Of(bg->gameObject());
        // The plate's right edge stays at 0, so its width is the distance to left; the height from
        // Create is kept.
        plate->SetSizeDelta(Vector2(std::fabs(left), plate->sizeDelta().y));
    }
}

// The root has no width, so its right edge and its origin coincide and the children's x values
// count from that edge.
UpdateDiamonds* UpdateDiamonds::Create(Transform* parent, float x)
{
    GameObject* root = uiObject("UpdateDiamonds", parent);
    RectTransform::Of(*root)->Place({1, 0.5f}, {1, 0.5f}, {x, 0}, {0, kHeight});

    Image* plate = image("Bg", &root->transform(), Color(0, 0, 0, 0.35f));
    plate->sprite = ShapeSprites::RoundedRect(kCorner);
    plate->type = Image::Type::Sliced;
    plate->raycastTarget = false;
    RectTransform::Of(plate->gameObject())->Place({1, 0.5f}, {1, 0.5f}, {0, 0}, {kHeight, kHeight});

    Image* diamond = image("Diamond", &root->transform(), kDiamondColor);
    diamond->raycastTarget = false;
    // The pivot is the icon's centre, unlike its siblings' right edge: the 45° turn keeps it in
    // place and redraw can position it by its middle.
    RectTransform::Of(diamond->gameObject())
        ->Place({1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kDiamondSize, kDiamondSize});
    diamond->transform().SetLocalEulerAngles(Vector3(0, 0, 45));

    Text* count = label(&root->transform(), "TextDiamond", "0", 34, kInk, TextAnchor::MiddleRight);
    RectTransform::Of(count->gameObject())->Place({1, 0.5f}, {1, 0.5f}, {kTextRight, 0}, {160, 60});
    count->fontStyle = FontStyle::Bold;

    // Added last, because Awake looks the three children up by name and they must exist by then.
    return root->AddComponent<UpdateDiamonds>();
}
