// The shell pieces every scene uses: group fades, the alert, the toast, the waiting box, the spinner,
// and the back key offered to an open alert before the event goes out.
#include "Plugins/Ads/AdsManager.h"
#include "app/dialogs/FadeCanvas.h"
#include "app/dialogs/RotateIconLoading.h"
#include "app/dialogs/Toast.h"
#include "app/dialogs/UIAlert.h"
#include "app/dialogs/UIBoxLoading.h"
#include "app/scene/EventManager.h"
#include "app/startup/UIGlobal.h"
#include "app/store/Language.h"
#include "platform/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/device/Resources.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace platform;

namespace {

// All waits in these tests are counted in frames of this fixed length, not in real time, so the
// results do not depend on the speed of the machine.
constexpr double kFrame = 1.0 / 60.0;

void step(int frames = 1)
{
    for (int i = 0; i < frames; ++i)
        App::Step(kFrame);
}

// Rounds to the nearest frame instead of cutting off, as a quotient may land just under a whole
// number: 0.3 s has to be 18 frames, never 17.
void stepSeconds(double seconds)
{
    step(static_cast<int>(std::lround(seconds / kFrame)));
}

// Sets up a canvas to hang pages and dialogs on, with real assets, English texts and a captured
// log. The canvas pointer does not own the object; World::Clear takes it away at the end of the
// test.
class Shell : public ::testing::Test {
protected:
    void SetUp() override
    {
        Resources::SetAssetsPath(std::string(TAMBREL_SOURCE_DIR) + "/assets");
        Log::StartCapture();
        Language::SetLanguage("en");
        canvas = GameObject::Create("Canvas");
        RectTransform::Of(*canvas);
        canvas->AddComponent<Canvas>();
    }
    void TearDown() override
    {
        World::Clear();
        Routines::Clear();
        Resources::SetAssetsPath("");
        Log::StopCapture();
    }

    // Finds the label through the button's child named "Text". Both that child and its Text
    // component have to exist, as neither is checked here.
    Text* textOf(GameObject* button)
    {
        return button->transform().Find("Text")->gameObject().GetComponent<Text>();
    }
    float widthOf(GameObject* object) { return RectTransform::Of(*object)->sizeDelta().x; }

    GameObject* canvas = nullptr;
};

} // namespace

// No frame is stepped: with a time of zero both the alpha and the callback have to be done when
// FadeTo returns. The page starts without a CanvasGroup on purpose.
TEST_F(Shell, AFadeOfTimeZeroIsDoneBeforeItReturns)
{
    GameObject* page = GameObject::Create("Page", &canvas->transform());
    bool done = false;
    FadeCanvas::FadeTo(page, 0.4f, 0, [&] { done = true; });
    ASSERT_NE(page->GetComponent<CanvasGroup>(), nullptr); // added where missing
    EXPECT_FLOAT_EQ(page->GetComponent<CanvasGroup>()->alpha, 0.4f);
    EXPECT_TRUE(done);
}

TEST_F(Shell, AFullFadeTakesItsTimeAndStopsAtTheTarget)
{
    GameObject* page = GameObject::Create("Page", &canvas->transform());
    CanvasGroup* group = page->AddComponent<CanvasGroup>();
    group->alpha = 0;
    int completed = 0;
    FadeCanvas::FadeIn(page, 0.3f, [&] { ++completed; });
    // 0.3 s is 18 frames. After 16 the fade must still be under way, and the 3 below bring it to
    // 19, just past the end.
    step(16);
    EXPECT_LT(group->alpha, 1.0f);
    EXPECT_EQ(completed, 0);
    step(3);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(completed, 1);
    // Ten idle frames more, to show that the callback is not called again once the fade has ended.
    step(10);
    EXPECT_EQ(completed, 1);
}

// A fade with no distance to cover does not wait out its 0.3 s: it completes by the first frame.
// Both ends of the range are tried, so the alpha may neither jump nor overshoot at 0 or 1.
TEST_F(Shell, AFadeToTheAlphaAnObjectHasLeavesItWhereItIs)
{
    for (float alpha : {0.0f, 1.0f}) {
        SCOPED_TRACE(alpha);
        GameObject* page = GameObject::Create("Page", &canvas->transform());
        CanvasGroup* group = page->AddComponent<CanvasGroup>();
        group->alpha = alpha;
        int completed = 0;
        FadeCanvas::FadeTo(page, alpha, 0.3f, [&] { ++completed; });
        step();
        EXPECT_EQ(group->alpha, alpha);
        EXPECT_EQ(completed, 1);
        // 20 frames are a third of a second, longer than the fade time asked for, so a fade still
        // running in secret would show as a changed alpha or a second callback.
        step(20);
        EXPECT_EQ(group->alpha, alpha);
        EXPECT_EQ(completed, 1);
    }
}

// Two different objects share the name "Panel", so fading b out stops the fade of a. Objects that
// should fade at the same time need different names.
TEST_F(Shell, FadesAreKeyedByNameSoALaterFadeOfTheSameNameStopsTheFirst)
{
    GameObject* a = GameObject::Create("Panel", &canvas->transform());
    GameObject* b = GameObject::Create("Panel", &canvas->transform());
    a->AddComponent<CanvasGroup>()->alpha = 0;
    b->AddComponent<CanvasGroup>()->alpha = 1;
    bool aDone = false, bDone = false;
    FadeCanvas::FadeIn(a, 1.0f, [&] { aDone = true; });
    step(6);
    // Taken 6 frames, or 0.1 s, into a fade of one second. The value has to stay exactly here once
    // the other fade starts.
    const float aStopped = a->GetComponent<CanvasGroup>()->alpha;
    FadeCanvas::FadeOut(b, 0.2f, [&] { bDone = true; });
    // Longer than the whole fade of a, which would have reached 1 and called back by now if it
    // were still running.
    stepSeconds(1.5);
    EXPECT_FALSE(aDone);
    EXPECT_FLOAT_EQ(a->GetComponent<CanvasGroup>()->alpha, aStopped);
    EXPECT_TRUE(bDone);
    EXPECT_FLOAT_EQ(b->GetComponent<CanvasGroup>()->alpha, 0.0f);
}

// The optional last argument ties a fade to a component. When its object is destroyed the fade
// stops halfway and the callback is never called, although the page itself lives on.
TEST_F(Shell, AFadeHostedByAComponentEndsWithIt)
{
    GameObject* page = GameObject::Create("Page", &canvas->transform());
    page->AddComponent<CanvasGroup>()->alpha = 0;
    GameObject* hostObject = GameObject::Create("Host");
    // Any Behaviour would do as the host; the spinner's own work plays no part here.
    Behaviour* host = hostObject->AddComponent<RotateIconLoading>();
    bool done = false;
    FadeCanvas::FadeIn(
        page, 0.5f, [&] { done = true; }, host);
    step(3);
    GameObject::Destroy(hostObject);
    // Twice the length of the fade, so one that had outlived its host would be finished by now.
    stepSeconds(1);
    EXPECT_FALSE(done);
    EXPECT_LT(page->GetComponent<CanvasGroup>()->alpha, 0.5f);
}

// Shows the same alert three times with no, one and two labels. An empty list falls back to "OK",
// labels are put in capitals, and the cancel button appears only for a second label.
TEST_F(Shell, AlertButtonsFollowTheListTheyAreGiven)
{
    UIAlert* alert = UIAlert::Create(&canvas->transform());
    step();
    struct Case {
        std::vector<std::string> buttons;
        std::string ok;
        bool cancelShown;
    };
    for (const Case& c : std::vector<Case>{{{}, "OK", false},
                                           {{"Rate"}, "RATE", false},
                                           {{"Oui, j'aime", "Pas vraiment"}, "OUI, J'AIME", true}}) {
        UIAlert::Show("Title", "Message", c.buttons);
        EXPECT_TRUE(UIAlert::IsShowing());
        EXPECT_EQ(textOf(alert->buttonOk.get())->text, c.ok);
        EXPECT_EQ(alert->buttonCancel->activeSelf(), c.cancelShown);
        // The button is as wide as its label plus 50, so a label measuring 90 gives a button of
        // 140.
        EXPECT_FLOAT_EQ(widthOf(alert->buttonOk.get()), textOf(alert->buttonOk.get())->preferredWidth() + 50);
        if (c.cancelShown) {
            EXPECT_EQ(textOf(alert->buttonCancel.get())->text, "PAS VRAIMENT");
            RectTransform* ok = RectTransform::Of(*alert->buttonOk);
            RectTransform* cancel = RectTransform::Of(*alert->buttonCancel);
            // Cancel is placed from the OK button's position and width, with a gap of 10. With OK
            // at x = -20 and 140 wide, cancel lands at -20 - 140 - 10 = -170, so OK has to be
            // sized first.
            EXPECT_FLOAT_EQ(cancel->anchoredPosition().x, ok->anchoredPosition().x - ok->sizeDelta().x - 10);
        }
    }
}

// The box is as high as its text plus 270. The long message has no spaces, so it also shows that
// one unbroken word wraps and makes the box grow.
TEST_F(Shell, TheAlertGrowsWithItsMessage)
{
    UIAlert* alert = UIAlert::Create(&canvas->transform());
    step();
    UIAlert::Show("Title", "One line");
    const float shortHeight = RectTransform::Of(alert->bgMessage->gameObject())->sizeDelta().y;
    EXPECT_FLOAT_EQ(shortHeight, alert->textMessage->preferredHeight() + 270);
    UIAlert::Show("Title", std::string(400, 'w'));
    EXPECT_GT(RectTransform::Of(alert->bgMessage->gameObject())->sizeDelta().y, shortHeight + 60);
}

// A click only starts the fade-out, and the chosen callback follows when the alert is gone. The
// expected list holds just "cancel", so the OK callback must not run along with it.
TEST_F(Shell, AlertCallbacksRunAfterTheFadeOut)
{
    UIAlert* alert = UIAlert::Create(&canvas->transform());
    step();
    std::vector<std::string> calls;
    UIAlert::Show(
        "T", "M", {"Yes", "No"}, [&] { calls.push_back("ok"); }, [&] { calls.push_back("cancel"); });
    // Lets the alert finish appearing before the click.
    stepSeconds(0.3);
    alert->onClickCancel();
    // 6 frames after the click, 0.1 s, nothing may have been called. The 8 below make it 14, about
    // 0.23 s, by which time the fade-out has to be over.
    step(6);
    EXPECT_TRUE(calls.empty());
    step(8);
    EXPECT_EQ(calls, std::vector<std::string>{"cancel"});
    EXPECT_FALSE(UIAlert::IsShowing());
}

// An open alert takes the back key for itself and the "backPressed" event is not sent. Once it is
// closed the same key reaches the listener again.
TEST_F(Shell, TheBackKeyClosesAnOpenAlertBeforeAnyoneElseHearsIt)
{
    UIAlert::Create(&canvas->transform());
    GameObject::Create("UIGlobal")->AddComponent<UIGlobal>();
    struct Listener {
        int heard = 0;
        void onBack() { ++heard; }
    } menu;
    EventManager::AddEventListener("backPressed", EventManager::Listener::Bind(&menu, &Listener::onBack));
    step();
    int okCalls = 0;
    // Only onOk: back calls it, after the fade-out.
    UIAlert::Show("T", "M", {}, [&] { ++okCalls; });
    step();
    Input::QueueKey(Key::Escape, true);
    step();
    Input::QueueKey(Key::Escape, false);
    // Time enough for the fade-out and the callback behind it. The counter of the menu staying at
    // 0 shows that the press was used up by the alert.
    stepSeconds(0.4);
    EXPECT_EQ(okCalls, 1);
    EXPECT_EQ(menu.heard, 0);
    EXPECT_FALSE(UIAlert::IsShowing());

    // With nothing open the press goes out as the event, once per press however long it is held.
    Input::QueueKey(Key::Escape, true);
    // The key stays down for ten frames and still counts once. It has to be released and pressed
    // again to be heard a second time.
    step(10);
    EXPECT_EQ(menu.heard, 1);
    Input::QueueKey(Key::Escape, false);
    step();
    Input::QueueKey(Key::Escape, true);
    step();
    EXPECT_EQ(menu.heard, 2);
    // The listener is local to this test, so its registration is taken off before the object goes
    // away.
    EventManager::RemoveEventListener("backPressed", EventManager::Listener::Bind(&menu, &Listener::onBack));
}

// While an ad is showing, a press of the back key is dropped altogether: it neither closes the
// alert nor goes out as the event, and it does not take effect later when the ad is gone.
TEST_F(Shell, AFullScreenAdSwallowsTheBackKeyAndThePressIsNotReplayed)
{
    UIAlert::Create(&canvas->transform());
    GameObject::Create("UIGlobal")->AddComponent<UIGlobal>();
    struct Listener {
        int heard = 0;
        void onBack() { ++heard; }
    } menu;
    EventManager::AddEventListener("backPressed", EventManager::Listener::Bind(&menu, &Listener::onBack));
    int cancels = 0;
    UIAlert::Show("T", "M", {"Yes", "No"}, {}, [&] { ++cancels; });
    step();
    // The flag is set by hand in place of a real ad. The press has to be handled in the frame
    // below, while the flag is still on.
    Plugins::Ads::AdsManager::isShow = true;
    Input::QueueKey(Key::Escape, true);
    step();
    Plugins::Ads::AdsManager::isShow = false; // the ad closes while the key is still held
    step(3);
    Input::QueueKey(Key::Escape, false);
    // Waits as long as the test before it does for a closing alert, so a late cancel would have
    // been counted by now.
    stepSeconds(0.4);
    EXPECT_EQ(menu.heard, 0);
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(UIAlert::IsShowing());
    EventManager::RemoveEventListener("backPressed", EventManager::Listener::Bind(&menu, &Listener::onBack));
}

// The text is a single word of 2000 letters, so the width limit holds only if the toast breaks
// inside words. The size is read without stepping a frame, so Show itself has to do the layout.
TEST_F(Shell, ALongToastStaysWithinItsWidth)
{
    Toast::Show(std::string(2000, 'a'));
    ASSERT_NE(Toast::Instance, nullptr);
    const Vector2 size = RectTransform::Of(Toast::Instance->bgMessage->gameObject())->sizeDelta();
    EXPECT_LE(size.x, 580);
    EXPECT_GT(size.y, 200); // the text wrapped onto many lines instead
    EXPECT_TRUE(Log::Contains("Toast: aaaa"));
}

// Follows one toast through its fade-in, a replaced message and its fade-out. The second Show
// reuses the same object, so the pointer taken at the start stays good.
TEST_F(Shell, AToastFadesInStaysAndFadesOutAndANewOneRestartsItsTimer)
{
    Toast::Show("first");
    Toast* toast = Toast::Instance;
    ASSERT_NE(toast, nullptr);
    step();
    EXPECT_TRUE(Toast::IsShowing());
    stepSeconds(0.25);
    EXPECT_FLOAT_EQ(toast->canvasGroup->alpha, 1.0f);
    stepSeconds(2.5);
    Toast::Show("second", 1000); // replaces the message and starts the hide timer again
    EXPECT_EQ(toast->textMessage->text, "second");
    // The second message was given 1000 ms. At 0.9 s it is still fully visible, and 0.4 s later,
    // 1.3 s in all, the hold and the fade-out both have to be over.
    stepSeconds(0.9);
    EXPECT_TRUE(Toast::IsShowing());
    EXPECT_FLOAT_EQ(toast->canvasGroup->alpha, 1.0f);
    stepSeconds(0.4);
    EXPECT_FALSE(Toast::IsShowing());
    EXPECT_FLOAT_EQ(toast->canvasGroup->alpha, 0.0f);
}

// Loading a scene must not take the toast away with the old one, so an error shown just before
// leaving a screen can still be read on the next.
TEST_F(Shell, AToastShownJustBeforeASceneChangeIsReadAfterIt)
{
    World::RegisterScene("Menu", [] { GameObject::Create("menu-root"); });
    Toast::Show("Download error!");
    World::LoadScene("Menu");
    step(3);
    EXPECT_EQ(World::ActiveSceneName(), "Menu");
    EXPECT_TRUE(Toast::IsShowing());
    EXPECT_EQ(Toast::Instance->textMessage->text, "Download error!");
}

TEST_F(Shell, TheWaitingBoxSizesToItsMessageAndSpinsClockwise)
{
    UIBoxLoading* box = UIBoxLoading::Create(&canvas->transform());
    step();
    UIBoxLoading::Show();
    EXPECT_TRUE(UIBoxLoading::IsShowing());
    EXPECT_EQ(box->textMessage->text, Language::Get("please_wait"));
    // As with the alert's buttons, the box follows the measured text, here with 130 added.
    EXPECT_FLOAT_EQ(widthOf(&box->bgMessage->gameObject()), box->textMessage->preferredWidth() + 130);
    step(6); // 0.1 s at 500 degrees a second
    // 6 frames of 1/60 s at 500 degrees a second make 50 degrees. Clockwise is negative z, so the
    // angle is -50 or, counted from 0 to 360, 310. Adding 360 before the remainder accepts either
    // form.
    const float z = box->rectTransformIconLoading->transform().localEulerAngles().z;
    EXPECT_NEAR(std::fmod(z + 360.0f, 360.0f), 310.0f, 0.5f);
    UIBoxLoading::Show("Signing in");
    EXPECT_EQ(box->textMessage->text, "Signing in");
    // Showing the box again starts the spinner from zero, otherwise it would still stand at 310
    // here.
    EXPECT_NEAR(box->rectTransformIconLoading->transform().localEulerAngles().z, 0.0f, 0.01f);
    box->onCloseBox();
    // No frame is stepped after the close, so the box has to count as hidden at once, unlike the
    // alert with its fade-out.
    EXPECT_FALSE(UIBoxLoading::IsShowing());
}

// The second pause in a row changes nothing and must not reach the shell. Two pauses and one
// resume therefore leave one log line of each kind.
TEST_F(Shell, TheAppGoingToTheBackgroundReachesTheShellOncePerChange)
{
    GameObject::Create("UIGlobal")->AddComponent<UIGlobal>();
    step();
    App::NotifyApplicationPause(true);
    App::NotifyApplicationPause(true);
    App::NotifyApplicationPause(false);
    const std::vector<std::string> lines = Log::Captured();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "App paused"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "App resumed"), 1);
}
