// UIListRank: a page over the whole canvas with a bar (close button and title) above the song's
// ranking. The back key reaches it through "backPressed" once it has been shown for the first time.
#include "menu/UIListRank.h"

#include "app/scene/EventManager.h"
#include "menu/ListRankTableView.h"
#include "menu/MenuWidgets.h"
#include "menu/UIMenu.h"
#include "platform/core/Transform.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutSwitch.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;
using namespace MenuWidgets;

namespace {

// Builds a hidden ranking screen and swaps it with the menu header, so that one of the two is
// active at a time. Create assembles the bar and the list and puts the component on the panel
// itself, so activating that object is what shows the screen. Show and onCloseListRank are the two
// halves of the swap, and both the close button and the back key end in the latter.
const Color kBackground = Color::FromHex(0x1B1F3B);
constexpr float kBarHeight = 130;

// Adding and removing each build their own listener, so both go through here to name the same
// object and method.
EventManager::Listener backListener(UIListRank* self)
{
    return EventManager::Listener::Bind(self, &UIListRank::backPressed);
}

} // namespace

UIListRank* UIListRank::Create(Transform* canvas)
{
    Image* panel = image("UIListRank", canvas, kBackground);
    RectTransform::Of(panel->gameObject())->Stretch();
    Transform* p = &panel->transform();

    Image* bar = image("Bar", p, kBar);
    RectTransform::Of(bar->gameObject())->Place({0.5f, 1}, {0.5f, 1}, {0, 0}, {720, kBarHeight});
    LayoutSwitch::On(panel->gameObject())
        .Wide(*RectTransform::Of(bar->gameObject()), [](RectTransform& rect, const ScreenLayout&) {
            // On a wide window the anchors span the parent's top edge; a width delta of 0 then
            // means full width, while the height stays kBarHeight.
            rect.SetAnchors({0, 1}, {1, 1});
            rect.SetSizeDelta({0, kBarHeight});
        });
    bar->raycastTarget = false;
    Text* title = languageLabel(&bar->transform(), "Title", "txt_rank", 40, kInk, TextAnchor::MiddleCenter);
    title->fontStyle = FontStyle::Bold;
    Image* close = image("ButtonClose", &bar->transform(), Color(1, 1, 1, 0.12f));
    close->sprite = ShapeSprites::Disc();
    RectTransform::Of(close->gameObject())->Place({0, 0.5f}, {0.5f, 0.5f}, {70, 0}, {84, 84});
    Text* arrow = label(&close->transform(), "Glyph", "\u2190", 44, kInk, TextAnchor::MiddleCenter);
    RectTransform::Of(arrow->gameObject())->Stretch();
    Button* closeButton = close->gameObject().AddComponent<Button>();
    closeButton->targetGraphic = close;

    GameObject* area = uiObject("ListArea", p);
    // The top inset equals the bar's height, so the list begins where the bar ends.
    RectTransform::Of(*area)->Stretch({0, 0}, {0, kBarHeight});
    ListRankTableView* list = ListRankTableView::Create(&area->transform());

    UIListRank* screen = panel->gameObject().AddComponent<UIListRank>();
    screen->listRankTableView = list;
    // The click listener holds a Ref and tests it, so a click after the screen is destroyed does
    // nothing.
    Ref<UIListRank> self(screen);
    closeButton->onClick.AddListener([self] {
        if (self)
            self->onCloseListRank();
    });
    panel->gameObject().SetActive(false);
    return screen;
}

void UIListRank::Start()
{
    EventManager::AddEventListener("backPressed", backListener(this));
}

void UIListRank::OnDestroy()
{
    EventManager::RemoveEventListener("backPressed", backListener(this));
}

bool UIListRank::isShowing() const
{
    return gameObject().activeInHierarchy();
}

void UIListRank::Show()
{
    // While the header is inactive, UIMenu::backPressed returns before its quit step.
    gameObject().SetActive(true);
    if (UIMenu::Instance)
        UIMenu::Instance->Hide();
}

void UIListRank::onCloseListRank()
{
    gameObject().SetActive(false);
    if (UIMenu::Instance)
        UIMenu::Instance->Show();
}

void UIListRank::backPressed()
{
    // The listener stays registered after the screen closes; without this test a back key on the
    // menu would run the close again.
    if (isShowing())
        onCloseListRank();
}
