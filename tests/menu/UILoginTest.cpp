// The sign-in box: opened from the header, its modes, the empty-field check, show/hide of the
// password, Tab and Enter, the policy links, the back key, and one request at a time against a
// loopback API host with its outcome as a toast.
#include "MenuFixture.h"

#include "Library/WebService.h"
#include "Library/webservice/ApiServer.h"
#include "app/dialogs/Toast.h"
#include "app/dialogs/UIBoxLoading.h"
#include "app/scene/EventManager.h"
#include "app/services/UserController.h"
#include "app/startup/UIGlobal.h"
#include "app/store/ConfigApp.h"
#include "menu/ClickablePolicy.h"
#include "menu/UILogin.h"
#include "menu/UIMenu.h"
#include "platform/core/Log.h"
#include "platform/json/Settings.h"
#include "platform/net/Http.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

#include <chrono>
#include <thread>

using namespace platform;

namespace {

// The fixture opens the menu, taps the player in the header to bring up the sign-in box, and
// drives it with taps, keys and typed text. Outcomes are read from the box's own fields, the toast
// and the loading box. The box pointer stays usable when the box is closed and shown again, which
// several tests rely on. UILoginServerTest adds an API host; its replies arrive in real time, so
// those tests wait with runUntil(), which steps frames and polls the network together.
class UILoginTest : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        Log::SetQuiet(true);
        openMenu();
        // The opening tab fades in over the first 0.4 seconds; the tap waits until that is over.
        stepSeconds(0.5);
        tap(find("Header/Player"));
        // A fatal failure here keeps the test body from running, so no test goes on without an
        // open box.
        ASSERT_TRUE(UILogin::IsShowing());
        box = UILogin::Instance;
    }
    void TearDown() override
    {
        // Switched off here rather than at the end of the test that turns it on, so it is reset
        // however that test ends.
        Device::SetRecordOpenURL(false);
        MenuFixture::TearDown();
    }
    void type(const std::string& name, const std::string& password)
    {
        box->ifUsername->SetText(name);
        box->ifPassword->SetText(password);
    }
    // Gives an empty text when no toast is showing, so a message left in a hidden toast is not
    // mistaken for a new one.
    static std::string toast() { return Toast::IsShowing() ? Toast::Instance->textMessage->text : ""; }
    // Press and release each get a frame of their own, so two calls in a row count as two presses.
    static void key(Key k)
    {
        Input::QueueKey(k, true);
        step();
        Input::QueueKey(k, false);
        step();
    }
    // The limit is 20 seconds of real time, not of stepped frames. On a timeout it returns false
    // instead of hanging, so callers must check the result. The short sleep leaves the host time
    // to answer between polls.
    static bool runUntil(const std::function<bool()>& done)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            step();
            Http::Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    UILogin* box = nullptr;
};

TEST_F(UILoginTest, TheSwitchTurnsTheBoxIntoSignUpAndAReopenedBoxStartsOverInSignIn)
{
    EXPECT_EQ(box->txtTitle->text, "SIGN IN");
    EXPECT_EQ(box->btnSignin->text, "Sign in");
    EXPECT_EQ(box->btnCreateAccount->text, "Create an account");
    tap(find("UILogin/Panel/Box/CreateAccount"));
    EXPECT_TRUE(box->isSignUp);
    EXPECT_EQ(box->txtTitle->text, "SIGN UP");
    EXPECT_EQ(box->btnSignin->text, "Sign up");
    // In sign-up mode the same button offers the way back, so its label names the other mode.
    EXPECT_EQ(box->btnCreateAccount->text, "<u>Sign in</u>");
    type("ana", "secret");

    tap(find("UILogin/Panel/Box/Close"));
    EXPECT_FALSE(UILogin::IsShowing());
    UILogin::ShowLogin();
    step();
    EXPECT_FALSE(box->isSignUp);
    EXPECT_EQ(box->txtTitle->text, "SIGN IN");
    EXPECT_EQ(box->btnCreateAccount->text, "Create an account");
    // Closing or reopening must drop what was typed, the password above all; the fields were
    // filled before the box was closed.
    EXPECT_EQ(box->ifUsername->text(), "");
    EXPECT_EQ(box->ifPassword->text(), "");
}

TEST_F(UILoginTest, EmptyOrBlankFieldsAskForBothAndSendNothing)
{
    // Spaces alone count as empty. The second and third cases leave just one field blank, so each
    // field is checked by itself.
    for (auto [name, password] :
         std::vector<std::pair<const char*, const char*>>{{"", ""}, {"   ", "secret"}, {"ana", "  "}}) {
        SCOPED_TRACE(name);
        // Every round expects the same message, so the previous toast has to be gone first, or it
        // would satisfy the check for this round.
        Toast::Hide(0);
        stepSeconds(1.2);
        type(name, password);
        tap(find("UILogin/Panel/Box/Signin"));
        EXPECT_EQ(toast(), "Please enter your user name and password");
        EXPECT_FALSE(box->isSending);
        EXPECT_FALSE(UIBoxLoading::IsShowing());
    }
}

TEST_F(UILoginTest, ShowingThePasswordTwiceKeepsWhatWasTyped)
{
    type("ana", "p4ss word");
    GameObject* eye = find("UILogin/Panel/Box/Password/ShowHidePass");
    auto active = [&](const char* child) { return eye->transform().Find(child)->gameObject().activeSelf(); };
    EXPECT_TRUE(active("ImageHide"));
    EXPECT_FALSE(active("ImageShow"));
    // Nine characters, the space included, give nine stars. textComponent holds what is drawn,
    // while text() returns what was typed.
    EXPECT_EQ(box->ifPassword->textComponent->text, "*********");

    tap(eye);
    EXPECT_TRUE(box->isShowPassword);
    EXPECT_TRUE(active("ImageShow"));
    EXPECT_FALSE(active("ImageHide"));
    EXPECT_EQ(box->ifPassword->textComponent->text, "p4ss word");

    tap(eye);
    EXPECT_FALSE(box->isShowPassword);
    EXPECT_TRUE(active("ImageHide"));
    EXPECT_EQ(box->ifPassword->text(), "p4ss word");
    EXPECT_EQ(box->ifPassword->textComponent->text, "*********");
}

TEST_F(UILoginTest, TabMovesBetweenTheFieldsAndEnterSubmits)
{
    tap(find("UILogin/Panel/Box/Username"));
    ASSERT_TRUE(box->ifUsername->isFocused());
    key(Key::Tab);
    EXPECT_FALSE(box->ifUsername->isFocused());
    EXPECT_TRUE(box->ifPassword->isFocused());
    // From the last field, Tab goes round to the first.
    key(Key::Tab);
    EXPECT_TRUE(box->ifUsername->isFocused());
    // Both fields are still empty, so the message proves that Enter submits without needing a
    // server.
    key(Key::Return);
    EXPECT_EQ(toast(), "Please enter your user name and password");
}

TEST_F(UILoginTest, ThePolicyLinksOpenTheirPages)
{
    Device::SetRecordOpenURL(true);
    // Set after the box was opened and still used below, so the addresses are read when a link is
    // followed.
    ConfigApp::TermsService = "http://pages.test/terms";
    ConfigApp::PrivacyPolicy = "http://pages.test/privacy";
    EXPECT_NE(find("UILogin/Panel/Box/Policy/PolicyText")->GetComponent<ClickablePolicy>(), nullptr);
    // An unknown link id opens nothing, which is why the recorded list holds just two pages.
    ClickablePolicy::onLink("elsewhere");
    ClickablePolicy::onLink("terms_of_service");
    ClickablePolicy::onLink("privacy_policy");
    EXPECT_EQ(Device::OpenedURLs(),
              (std::vector<std::string>{"http://pages.test/terms", "http://pages.test/privacy"}));
}

TEST_F(UILoginTest, TheBackKeyClosesOnlyTheBox)
{
    GameObject::Create("UIGlobal")->AddComponent<UIGlobal>();
    int menuBack = 0;
    struct Counter {
        int* n;
        void hear() { ++*n; }
    } counter{&menuBack};
    // Listens for the event a back press would raise outside the box; a count of 0 shows that the
    // box used up the key.
    EventManager::AddEventListener("backPressed", EventManager::Listener::Bind(&counter, &Counter::hear));
    step();
    key(Key::Escape);
    EXPECT_FALSE(UILogin::IsShowing());
    EXPECT_EQ(menuBack, 0);
    // The listener points at a local variable, so it must be removed before the test returns. The
    // checks above do not end the test when they fail, so this line is reached.
    EventManager::RemoveEventListener("backPressed", EventManager::Listener::Bind(&counter, &Counter::hear));
}

// The box is opened first and the web service configured afterwards, which works because nothing
// is sent until a button is tapped. Both server entries point at the same local host under
// different paths.
class UILoginServerTest : public UILoginTest {
protected:
    void SetUp() override
    {
        UILoginTest::SetUp();
        ConfigApp::X_API_KEY = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
        Library::LibrarySettings::Configure(ConfigApp::ForLibrary());
        Library::WebService::Init(
            "zuzavaravud", std::vector<Library::WebService::HttpServerInfo>{{0, api.base("sv2"), "sv2"},
                                                                            {1, api.base("sv1"), "sv1"}});
    }
    webservice_test::ApiServer api;
};

TEST_F(UILoginServerTest, OneRequestAtATimeAndASignInClosesTheBox)
{
    int succeeded = 0;
    // The box opened from the header knows nothing of this test's callback, so it is closed and
    // shown again through UserController, which takes one.
    UILogin::HideLogin();
    ASSERT_TRUE(UserController::ShowBoxLogin([&] { ++succeeded; }));
    step();
    webservice_test::Gate& gate = api.NewGate();
    // The gate holds the reply back, which keeps the request under way while the other buttons are
    // tapped.
    api.reply("sv2", {200, R"({"result":1,"user":{"UserId":"5","FullName":"ana","Pwd":"tok"}})", &gate});
    type(" ana ", " secret ");
    tap(find("UILogin/Panel/Box/Signin"));
    EXPECT_TRUE(box->isSending);
    EXPECT_TRUE(UIBoxLoading::IsShowing());
    // Waits until the host has the request; otherwise the next taps could come before anything was
    // in flight.
    ASSERT_TRUE(runUntil([&] { return api.HitCount("sv2") == 1; }));
    tap(find("UILogin/Panel/Box/Signin"));
    // Neither a second sign-in nor the other sign-in route may start while one is being sent: the
    // hit count below stays 1 and the callback runs once.
    tap(find("UILogin/Panel/Box/Facebook"));
    gate.open();
    ASSERT_TRUE(runUntil([&] { return !box->isSending; }));
    EXPECT_EQ(api.HitCount("sv2"), 1);
    EXPECT_EQ(succeeded, 1);
    EXPECT_FALSE(UILogin::IsShowing());
    EXPECT_FALSE(UIBoxLoading::IsShowing());
    EXPECT_EQ(toast(), "Signed in");
    EXPECT_EQ(UIMenu::Instance->levelUser->text, "ana");
    // With a user signed in there is no box to show, so the call returns false, where it returned
    // true above.
    EXPECT_FALSE(UserController::ShowBoxLogin());
}

TEST_F(UILoginServerTest, AFailureIsAToastAndTheBoxKeepsItsFields)
{
    struct Case {
        const char* reply;
        const char* toast;
    };
    // The cases share one box: a failure leaves it open and ends the sending, so the next round
    // can type and tap again.
    for (const Case& c : std::vector<Case>{{R"({"result":4})", "Wrong user name or password"},
                                           {R"({"result":3})", "This user name is already taken"}}) {
        SCOPED_TRACE(c.reply);
        api.reply("sv2", {200, c.reply});
        type("ana", "secret");
        tap(find("UILogin/Panel/Box/Signin"));
        ASSERT_TRUE(runUntil([&] { return !box->isSending; }));
        EXPECT_EQ(toast(), c.toast);
        EXPECT_TRUE(UILogin::IsShowing());
        EXPECT_FALSE(UIBoxLoading::IsShowing());
        EXPECT_EQ(box->ifUsername->text(), "ana");
        EXPECT_EQ(box->ifPassword->text(), "secret");
    }
}

TEST_F(UILoginServerTest, TheFacebookButtonSignsInOrReportsTheFailure)
{
    struct Case {
        const char* sdk;
        const char* toast;
        bool signedIn;
    };
    // The cancelled case has to come first, since a successful sign-in closes the box and leaves
    // no button to tap.
    for (const Case& c : std::vector<Case>{
             {R"({"login":"cancel"})", "Sign-in failed. Please try again.", false},
             {R"({"login":"success","profile":{"id":"fb9","name":"Ana"}})", "Signed in", true}}) {
        SCOPED_TRACE(c.sdk);
        Settings::Set("FacebookSdk", JSONNode::Parse(c.sdk));
        // The host would accept the sign-in in both rounds, so the first failure can only come
        // from the cancelled login.
        api.reply("sv2",
                  {200, R"({"result":1,"user":{"UserId":"9","FullName":"Ana","Fb_Id":"fb9","Pwd":"t"}})"});
        tap(find("UILogin/Panel/Box/Facebook"));
        EXPECT_TRUE(box->isSending);
        ASSERT_TRUE(UIBoxLoading::IsShowing());
        EXPECT_EQ(UIBoxLoading::Instance->textMessage->text, "Continue with Facebook");
        ASSERT_TRUE(runUntil([&] { return !box->isSending; }));
        EXPECT_EQ(toast(), c.toast);
        EXPECT_FALSE(UIBoxLoading::IsShowing());
        EXPECT_EQ(UILogin::IsShowing(), !c.signedIn);
        // User details exist exactly when the round signed in; a cancelled login must leave none
        // behind.
        EXPECT_EQ(!UserController::GetInfo().IsNone(), c.signedIn);
    }
}

} // namespace
