// TabsListMenu: pages fade on this component, so a fade still running when the menu goes away ends
// with it; the delayed fade-in of the opening tab is a one-shot timer it owns for the same reason.
#include "menu/TabsListMenu.h"

#include "Library/Timer.h"
#include "app/dialogs/FadeCanvas.h"
#include "app/scene/SceneController.h"
#include "menu/MenuArt.h"
#include "menu/MenuWidgets.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutSwitch.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <functional>
#include <utility>

using namespace platform;
using namespace MenuWidgets;

namespace {

// Builds a row of tabs with one page each and shows one page at a time. Create makes the objects
// and fills TabBar and TabContent, which Start reads, so they must be set before it runs. Start
// hides the pages, gives the buttons their handlers and opens the first tab. From then on each
// lift of a finger goes through SetPos, which records the choice in currentPos and keeps a delayed
// fade-in in timerId. One index ties a name in tabsName to its button and its page, so the three
// must stay in the same order.
const Color kTabIdle(255 / 255.0f, 255 / 255.0f, 255 / 255.0f, 100 / 255.0f);
const Color kTabSelected(255 / 255.0f, 246 / 255.0f, 6 / 255.0f, 100 / 255.0f);
constexpr float kFadeTime = 0.3f;
constexpr double kOpeningDelay = 100; // ms
constexpr float kRailButtonHeight = 132, kRailGap = 16;

// A tab button reacts when the finger lifts from it; taking the press is what makes it the object
// that hears the lift.
class TabPointerUp : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    // Empty until Start assigns it, hence the check before the call.
    std::function<void()> onPointerUp;
    void OnPointerDown(PointerEventData&) override {}
    void OnPointerUp(PointerEventData&) override
    {
        if (onPointerUp)
            onPointerUp();
    }
};

// The icon and the label of a tab wear their button's tint at full strength, so the chosen tab reads
// at a glance over its translucent plate.
class TabTint : public Behaviour {
public:
    Ref<Image> button;
    Ref<Graphic> target;
    // Copies the plate's colour every frame, so tint() only has to recolour the plate. A chosen
    // plate at alpha 100/255 gives an icon and label of the same yellow at alpha 1.
    void LateUpdate() override
    {
        if (!button || !target)
            return;
        Color c = button->color;
        c.a = 1;
        target->color = c;
    }
};

void tint(Transform* button, Color color)
{
    // SetPos passes null for a page that has no button.
    if (!button)
        return;
    if (Image* image = button->gameObject().GetComponent<Image>())
        image->color = color;
}

// A wide window: the tabs stack in a rail down the left edge, and the pages take the rest of the
// window below the header.
void placeForWideWindows(GameObject& tabs, GameObject& content, Image& bar, int count)
{
    LayoutSwitch& layout = LayoutSwitch::On(tabs);
    // Moves the pages' left edge in by the rail's width and drops their bottom edge to 0, since no
    // bar lies below them in this layout.
    layout.Wide(*RectTransform::Of(content), [](RectTransform& pages, const ScreenLayout&) {
        pages.SetOffsetMin({kRailWidth, 0});
    });
    layout.Wide(*RectTransform::Of(bar.gameObject()), [](RectTransform& rail, const ScreenLayout&) {
        // Anchored to the full left edge with the pivot at the bottom, the rail is the window's
        // height less the header, and the space left over falls at the top.
        rail.SetAnchors({0, 0}, {0, 1});
        rail.SetPivot({0, 0});
        rail.SetSizeDelta({kRailWidth, -kHeaderHeight});
        rail.SetAnchoredPosition({0, 0});
    });
    const float step = kRailButtonHeight + kRailGap;
    for (int i = 0; i < count && i < bar.transform().childCount(); ++i) {
        // Centres the stack on the rail with the first tab on top. Four tabs at a step of 132 + 16
        // = 148 give y = 222, 74, -74 and -222. The callback below takes y by value because it
        // belongs to this pass of the loop.
        const float y = (static_cast<float>(count - 1) / 2 - static_cast<float>(i)) * step;
        layout.Wide(*RectTransform::Of(bar.transform().GetChild(i)->gameObject()),
                    [y](RectTransform& button, const ScreenLayout&) {
                        button.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
                        button.SetAnchoredPosition({0, y});
                        button.SetSizeDelta({kRailWidth - 24, kRailButtonHeight});
                    });
    }
}

} // namespace

TabsListMenu* TabsListMenu::Create(Transform* canvas)
{
    GameObject* tabs = uiObject("Tabs", canvas);
    RectTransform::Of(*tabs)->Stretch();
    auto* menu = tabs->AddComponent<TabsListMenu>();

    GameObject* content = uiObject("TabContent", &tabs->transform());
    RectTransform::Of(*content)->Stretch({0, kTabBarHeight}, {0, kHeaderHeight});
    Image* bar = image("TabBar", &tabs->transform(), kBar);
    RectTransform::Of(bar->gameObject())->Place({0.5f, 0}, {0.5f, 0}, {0, 0}, {720, kTabBarHeight});

    // Four tabs share the 720 units in cells of 180: the button centres fall at 90, 270, 450 and
    // 630, and each plate is 164 wide, which leaves 16 between neighbours.
    const float cell = 720.0f / static_cast<float>(menu->tabsName.size());
    for (size_t i = 0; i < menu->tabsName.size(); ++i) {
        GameObject* page = uiObject(menu->tabsName[i], &content->transform());
        RectTransform::Of(*page)->Stretch();

        Image* button = image(std::to_string(i), &bar->transform(), kTabIdle);
        button->sprite = MenuArt::TabPlate();
        button->type = Image::Type::Sliced;
        RectTransform::Of(button->gameObject())
            ->Place({0, 0.5f}, {0.5f, 0.5f}, {cell * (static_cast<float>(i) + 0.5f), 0},
                    {cell - 16, kTabBarHeight - 24});
        Image* icon = image("Icon", &button->transform(), kInk);
        icon->sprite = MenuArt::TabIcon(static_cast<int>(i));
        // Keeps the icon from catching the press, so that it lands on the plate, which carries the
        // pointer handler.
        icon->raycastTarget = false;
        RectTransform::Of(icon->gameObject())->Place({0.5f, 1}, {0.5f, 1}, {0, -14}, {56, 56});
        Text* name = languageLabel(&button->transform(), "Label", "tab_" + menu->tabsName[i], 26, kInk,
                                   TextAnchor::MiddleCenter);
        RectTransform::Of(name->gameObject())->Place({0.5f, 0}, {0.5f, 0}, {0, 8}, {cell - 24, 40});
        name->resizeTextForBestFit = true;
        name->resizeTextMinSize = 16;
        name->resizeTextMaxSize = 26;
        for (Graphic* part : {static_cast<Graphic*>(icon), static_cast<Graphic*>(name)}) {
            auto* follow = part->gameObject().AddComponent<TabTint>();
            follow->button = button;
            follow->target = part;
        }
    }
    menu->TabBar = &bar->gameObject();
    menu->TabContent = content;
    placeForWideWindows(*tabs, *content, *bar, static_cast<int>(menu->tabsName.size()));
    return menu;
}

void TabsListMenu::Start()
{
    // Each page needs a CanvasGroup for its alpha. Starting at 0 keeps the opening page from
    // showing at full strength in the 100 ms between SetPos activating it and its fade-in.
    if (TabContent)
        for (int i = 0; i < TabContent->transform().childCount(); ++i) {
            GameObject& page = TabContent->transform().GetChild(i)->gameObject();
            CanvasGroup* group = page.GetComponent<CanvasGroup>();
            if (!group)
                group = page.AddComponent<CanvasGroup>();
            group->alpha = 0;
        }
    if (TabBar)
        for (int i = 0; i < TabBar->transform().childCount(); ++i) {
            GameObject& button = TabBar->transform().GetChild(i)->gameObject();
            auto* handler = button.AddComponent<TabPointerUp>();
            Ref<TabsListMenu> self = this;
            // i is captured by value, so each button keeps its own index, and self is checked in
            // case the menu has gone by the time of the lift.
            handler->onPointerUp = [self, i] {
                if (self)
                    self->SetPos(i, kFadeTime, 0);
            };
        }
    // currentPos is still -1 here, so even tab 0 counts as a change and gets shown.
    SetPos(GetPosByName(SceneController::parameters().Get("tab").Value()), kFadeTime, kOpeningDelay);
}

int TabsListMenu::GetPosByName(const std::string& name) const
{
    // The match is exact, case included, and the first one wins.
    for (size_t i = 0; i < tabsName.size(); ++i)
        if (tabsName[i] == name)
            return static_cast<int>(i);
    return 0;
}

void TabsListMenu::SetPos(int pos, float time, double delay)
{
    // Choosing the open tab again leaves its page alone instead of hiding it and fading it in
    // anew. Without TabContent, currentPos keeps its old value.
    if (pos == currentPos || !TabContent)
        return;
    currentPos = pos;
    Transform& pages = TabContent->transform();
    Transform* buttons = TabBar ? &TabBar->transform() : nullptr;
    // Gives null when there is no bar or too few buttons. It does not check for a negative index:
    // the loop starts at 0, and the call with pos comes after pos has been checked.
    const auto button = [buttons](int i) {
        return buttons && i < buttons->childCount() ? buttons->GetChild(i) : nullptr;
    };
    // Resets every page and button, the chosen one included, so the previous tab need not be
    // known. The fades get this component as their last argument because the pages themselves go
    // inactive at once.
    for (int i = 0; i < pages.childCount(); ++i) {
        GameObject& page = pages.GetChild(i)->gameObject();
        FadeCanvas::FadeOut(&page, time, {}, this);
        page.SetActive(false);
        tint(button(i), kTabIdle);
    }
    // Must come before the early return and any new fade: a tab picked within the opening 100 ms
    // would otherwise be followed by the fade-in meant for the first one.
    Library::Timer::Cancel(timerId);
    timerId = nullptr;
    // A pos outside the pages leaves them all hidden and all their buttons idle, with currentPos
    // still set to it.
    Transform* chosen = pos >= 0 && pos < pages.childCount() ? pages.GetChild(pos) : nullptr;
    if (!chosen)
        return;
    // Has to follow the loop above, which has just switched this page off.
    chosen->gameObject().SetActive(true);
    tint(button(pos), kTabSelected);
    // The timer fires later, when the page or the menu may be gone, so the callback holds Refs and
    // checks both.
    Ref<GameObject> page = &chosen->gameObject();
    if (delay > 0) {
        Ref<TabsListMenu> self = this;
        timerId = Library::Timer::PerformWithDelay(
            delay,
            [self, page, time](const auto&) {
                if (self && page)
                    FadeCanvas::FadeIn(page.get(), time, {}, self.get());
            },
            1, this);
    } else {
        FadeCanvas::FadeIn(&chosen->gameObject(), time, {}, this);
    }
}
