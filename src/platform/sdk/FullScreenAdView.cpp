// FullScreenAdView: built in code on its own persistent canvas above the game's dialogs; the bar
// fills over a few seconds of real time, as a short video would play.
#include "platform/sdk/FullScreenAdView.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace platform::sdk {

namespace {

// Open builds the ad's canvas, backdrop, video box, progress bar and close button in code, then
// adds the view component that holds the callback and the start time. Update fills the bar and
// applies the optional time limit. The button, the static Close, the time limit and a second Open
// end in the same private close(), which runs the callback. The static Instance points at the open
// view, so it must be cleared whenever that view goes.
const Color kBack(0.03f, 0.03f, 0.05f, 1);
const Color kScreen(0.16f, 0.18f, 0.28f, 1);
const Color kBar(0.95f, 0.75f, 0.2f, 1);
const Color kInk(1, 1, 1, 1);
constexpr float kPlaySeconds = 5;   // how long the bar takes to fill
constexpr int kSortingOrder = 3000; // above the toast and the alerts

Text* label(GameObject* parent, const std::string& name, const std::string& text, int size)
{
    GameObject* go = GameObject::Create(name, &parent->transform());
    Text* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->fontStyle = FontStyle::Bold;
    t->color = kInk;
    t->alignment = TextAnchor::MiddleCenter;
    // The label lies over its parent, so it must not catch the touch: a press on the X has to
    // reach the button below it.
    t->raycastTarget = false;
    return t;
}

} // namespace

void FullScreenAdView::Open(const std::string& network, std::function<void()> onClosed,
                            double closeAfterSeconds)
{
    // The older view closes first, so its callback runs before anything of the new view exists.
    if (Instance)
        Instance->close();
    GameObject* root = GameObject::Create("FullScreenAd");
    GameObject::DontDestroyOnLoad(root);
    RectTransform::Of(*root);
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;

    GameObject* panel = GameObject::Create("Panel", &root->transform());
    RectTransform::Of(*panel)->Stretch();
    panel->AddComponent<Image>()->color = kBack; // takes every touch meant for the game below

    GameObject* screen = GameObject::Create("Video", &panel->transform());
    RectTransform::Of(*screen)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {640, 360});
    screen->AddComponent<Image>()->color = kScreen;
    RectTransform::Of(label(screen, "Network", network, 44)->gameObject())->Stretch();

    GameObject* track = GameObject::Create("Progress", &panel->transform());
    RectTransform::Of(*track)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, -130}, {640, 16});
    track->AddComponent<Image>()->color = Color(1, 1, 1, 0.2f);
    GameObject* fill = GameObject::Create("Fill", &track->transform());
    RectTransform::Of(*fill)->Stretch();
    Image* bar = fill->AddComponent<Image>();
    bar->color = kBar;
    bar->sprite = Sprite::FromTexture(Texture2D::Solid(4, 4, 0xFFFFFFFF));
    bar->type = Image::Type::Filled;
    bar->fillMethod = Image::FillMethod::Horizontal;
    bar->fillAmount = 0;

    GameObject* closeButton = GameObject::Create("ButtonClose", &panel->transform());
    // The anchor is the top right corner, so the centre becomes an offset from it: 650 - 720 = -70
    // and 1210 - 1280 = -70, which is 70 units in from both edges of a 720 by 1280 canvas.
    RectTransform::Of(*closeButton)->Place({1, 1}, {0.5f, 0.5f}, {kCloseX - 720, kCloseY - 1280}, {100, 100});
    Image* closeBack = closeButton->AddComponent<Image>();
    closeBack->color = Color(1, 1, 1, 0.18f);
    Button* button = closeButton->AddComponent<Button>();
    button->targetGraphic = closeBack;
    RectTransform::Of(label(closeButton, "Text", "X", 48)->gameObject())->Stretch();

    FullScreenAdView* view = root->AddComponent<FullScreenAdView>();
    view->onClosed = std::move(onClosed);
    view->bar = bar;
    view->openedAt = Time::unscaledTimeAsDouble;
    view->closeAfter = closeAfterSeconds;
    Instance = view;
    // The listener holds a Ref and tests it before use, since the button could outlast the view
    // component.
    Ref<FullScreenAdView> self(view);
    button->onClick.AddListener([self] {
        if (self)
            self.get()->close();
    });
}

bool FullScreenAdView::IsShowing()
{
    return Instance != nullptr;
}

void FullScreenAdView::Close()
{
    if (Instance)
        Instance->close();
}

void FullScreenAdView::Update()
{
    // Unscaled time keeps the ad running while the game has its time scale at zero. After 2
    // seconds the bar stands at 2 / 5 = 0.4, and from 5 seconds on it stays at 1.
    const double elapsed = Time::unscaledTimeAsDouble - openedAt;
    if (bar)
        bar->fillAmount = static_cast<float>(std::clamp(elapsed / kPlaySeconds, 0.0, 1.0));
    // A limit of zero or less leaves closing to the player. The limit does not depend on the bar:
    // a limit of 3 closes the view with the bar at 0.6.
    if (closeAfter > 0 && elapsed >= closeAfter)
        close();
}

void FullScreenAdView::OnDestroy()
{
    // By now another view may have taken Instance, so a view clears it only when it is still its
    // own.
    if (Instance == this)
        Instance = nullptr;
}

void FullScreenAdView::close()
{
    if (closing)
        return;
    // Set before anything else, so a second press or an Update that comes before the object is
    // gone cannot run the callback again.
    closing = true;
    // Cleared ahead of the callback, so IsShowing is already false there and an Open made from it
    // does not try to close this view.
    if (Instance == this)
        Instance = nullptr;
    GameObject::Destroy(&gameObject());
    // The callback may open the next ad at once, so it runs after this view has let go.
    if (auto callback = std::move(onClosed))
        callback();
}

} // namespace platform::sdk
