// Toast: the persistent message box at the foot of the screen. Its fades step the group alpha by frame
// time ÷ fade time; the hide timer runs on the persistent runner.
#include "app/dialogs/Toast.h"

#include "Library/Timer.h"
#include "platform/core/Log.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/Time.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

using namespace platform;

namespace {

// Look of the toast.
const Color kBack(0.07f, 0.08f, 0.13f, 0.92f);
const Color kInk(1, 1, 1, 1);
constexpr float kBottom = 230; // from the bottom edge, clear of the tab bar
constexpr float kTop = 110;    // from the top edge, over the shade above a centred panel
constexpr float kMaxTextWidth = 500;
constexpr float kPadWidth = 80, kPadHeight = 60;
constexpr int kFontSize = 30;
constexpr float kFadeSeconds = 0.2f;

bool shownOnce = false; // Start hides a toast only before its first message

// Builds the canvas, box and label once. Show reads Instance as soon as this returns, so Toast
// goes on last: its Awake must find the CanvasGroup already on the box.
void create()
{
    GameObject* root = GameObject::Create("Toast");
    GameObject::DontDestroyOnLoad(root);
    RectTransform::Of(*root);
    root->AddComponent<Canvas>()->sortingOrder = 1000;

    GameObject* box = GameObject::Create("Box", &root->transform());
    RectTransform::Of(*box)->Place({0.5f, 0}, {0.5f, 0}, {0, kBottom}, {300, 90});
    auto* group = box->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false; // a message never takes a finger meant for the screen below
    auto* back = box->AddComponent<Image>();
    back->sprite = ShapeSprites::RoundedRect(28);
    back->type = Image::Type::Sliced;
    back->color = kBack;
    back->raycastTarget = false;

    GameObject* label = GameObject::Create("Text", &box->transform());
    RectTransform::Of(*label)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kMaxTextWidth, 40});
    auto* text = label->AddComponent<Text>();
    text->fontSize = kFontSize;
    text->alignment = TextAnchor::MiddleCenter;
    text->color = kInk;
    text->raycastTarget = false;

    Toast* toast = box->AddComponent<Toast>();
    toast->bgMessage = back;
    toast->textMessage = text;
}

} // namespace

void Toast::Awake()
{
    platform::TakeInstance(Instance, this);
    canvasGroup = gameObject().GetComponent<CanvasGroup>();
}

void Toast::Start()
{
    // Show sets shownOnce in the same call that creates the toast, so a Start that runs afterwards
    // does not hide the first message.
    if (shownOnce || !canvasGroup)
        return;
    canvasGroup->alpha = 0;
    gameObject().SetActive(false);
}

void Toast::OnDestroy()
{
    platform::ReleaseInstance(Instance, this);
}

bool Toast::IsShowing()
{
    return Instance && Instance->gameObject().activeInHierarchy();
}

void Toast::Show(const std::string& message, int timeHideMs, Place place)
{
    Log::Write("Toast: " + message);
    if (!Instance)
        create();
    Toast* toast = Instance;
    shownOnce = true;
    if (toast->textMessage && toast->bgMessage) {
        Text* text = toast->textMessage.get();
        text->text = message;
        RectTransform* textRect = RectTransform::Of(text->gameObject());
        // The width is set before the height is read, because wrapping decides the height. A text
        // 300 wide gives a box 380 wide; one 700 wide is held to 500, wraps, and gives a box of
        // 580.
        const float width = std::min(text->preferredWidth(), kMaxTextWidth);
        textRect->SetSizeDelta({width, textRect->sizeDelta().y});
        const float height = text->preferredHeight();
        textRect->SetSizeDelta({width, height});
        RectTransform::Of(toast->bgMessage->gameObject())
            ->SetSizeDelta({width + kPadWidth, height + kPadHeight});
    }
    // The one box serves both places, so its anchor and pivot are set again for each message. This
    // follows the sizing above because Place is handed back the size just computed.
    RectTransform* box = RectTransform::Of(toast->gameObject());
    if (place == Place::Top)
        box->Place({0.5f, 1}, {0.5f, 1}, {0, -kTop}, box->sizeDelta());
    else
        box->Place({0.5f, 0}, {0.5f, 0}, {0, kBottom}, box->sizeDelta());
    // A fade-out left over from the previous message would finish by deactivating the box, taking
    // the new message with it.
    if (coroutine_id)
        toast->StopCoroutine(coroutine_id);
    toast->gameObject().SetActive(true);
    toast->FadeIn(kFadeSeconds);
    // The delay counts from now, not from the end of the fade-in: with 3000 ms the fade-out starts
    // 3 s after this call.
    Hide(timeHideMs);
}

// One pending timer is kept, so a new message restarts the wait: shown at 0 s and again at 2 s
// with 3000 ms, the box starts to fade at 5 s. Both callbacks look Instance up again, as the toast
// may be gone by then.
void Toast::Hide(int timeHideMs)
{
    Library::Timer::Cancel(timer_id);
    timer_id = Library::Timer::PerformWithDelay(timeHideMs, [](const Library::Timer::EventTimer&) {
        if (!Instance)
            return;
        Instance->FadeOut(kFadeSeconds, [] {
            if (Instance)
                Instance->gameObject().SetActive(false);
        });
    });
}

void Toast::FadeIn(float seconds, std::function<void()> onComplete)
{
    // Both fades share coroutine_id, so starting one ends the other, and the onComplete of the
    // stopped fade does not run.
    if (coroutine_id)
        StopCoroutine(coroutine_id);
    coroutine_id = StartCoroutine(fade(1, seconds, std::move(onComplete)));
}

void Toast::FadeOut(float seconds, std::function<void()> onComplete)
{
    if (coroutine_id)
        StopCoroutine(coroutine_id);
    coroutine_id = StartCoroutine(fade(0, seconds, std::move(onComplete)));
}

Routine Toast::fade(float target, float seconds, std::function<void()> onComplete)
{
    // Starts from the present alpha, so a fade-out begun at 0.5 takes half its time. If the group
    // goes away the loop ends, and onComplete is still called.
    while (canvasGroup) {
        const float step = seconds > 0 ? Time::deltaTime / seconds : 1.0f;
        if (target > canvasGroup->alpha)
            canvasGroup->alpha = std::min(1.0f, canvasGroup->alpha + step);
        else
            canvasGroup->alpha = std::max(0.0f, canvasGroup->alpha - step);
        // The exact comparison works because min and max land on exactly 1 or 0. The target must
        // therefore be 0 or 1; a value between them could be stepped over.
        if (canvasGroup->alpha == target)
            break;
        co_await NextFrame{};
    }
    if (onComplete)
        onComplete();
}
