// The menu header: the player's name or the sign-in prompt, the star count, the events it follows,
// the sign-out alert and the back key that quits the app.
#include "MenuFixture.h"

#include "app/audio/AudioBackground.h"
#include "app/dialogs/Toast.h"
#include "app/dialogs/UIAlert.h"
#include "app/progress/LevelData.h"
#include "app/scene/EventManager.h"
#include "app/store/Stored.h"
#include "menu/UIMenu.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

using namespace platform;

namespace {

// The id is a string here, while another case of the header test below gives it as a number;
// either counts as signed in.
const char* const kSignedIn = R"({"UserId":"42","FullName":"Lantern Fox"})";
// ListenersGoWithTheMenu counts the header's listeners for these names. An event the header comes
// to follow belongs here too, or its listener goes uncounted.
const char* const kEvents[] = {"login", "logout", "changeLanguage", "backPressed"};

class UIMenuTest : public MenuFixture {
protected:
    // Only writes the stored record. An open header shows the change once "login" or "logout" is
    // dispatched, so store first and dispatch second.
    void signIn(const char* record) { Stored::SetDataApp("User", JSONNode::Parse(record)); }
    // Reads through UIMenu::Instance, so the menu must be open when this is called.
    std::string name() { return UIMenu::Instance->levelUser->text; }
    std::string stars() { return UIMenu::Instance->starUser->text; }
    Text* buttonText(const Ref<GameObject>& button)
    {
        return button->transform().Find("Text")->gameObject().GetComponent<Text>();
    }
};

} // namespace

TEST_F(UIMenuTest, TheHeaderNamesTheSignedInPlayerElseOffersSignIn)
{
    struct Case {
        const char* user;
        const char* expected;
    };
    // The id decides, not the name: a record with a FullName but no UserId still gets the prompt.
    for (const Case& c : std::vector<Case>{{"{}", "Sign in"},
                                           {kSignedIn, "Lantern Fox"},
                                           {R"({"FullName":"Lantern Fox"})", "Sign in"}, // no id: a guest
                                           {R"({"UserId":7,"FullName":"Tide Runner"})", "Tide Runner"}}) {
        SCOPED_TRACE(c.user);
        signIn(c.user);
        openMenu();
        ASSERT_NE(UIMenu::Instance, nullptr);
        EXPECT_EQ(name(), c.expected);
        // None of these records names a picture, so a signed-in player keeps the default one as
        // well.
        EXPECT_EQ(UIMenu::Instance->avatarUser->sprite, UIMenu::Instance->avatarDefault);
        // The next case needs a new menu, opened after its own record is stored.
        World::Clear();
    }
}

TEST_F(UIMenuTest, TheStarCountIsEveryStoredStarAndFollowsSignIn)
{
    openMenu();
    EXPECT_EQ(stars(), "x0");
    World::Clear();

    LevelData::_data = JSONNode::Parse(R"([{"IdMusic":"1","star":3},{"IdMusic":"2","star":2}])");
    openMenu();
    // 3 + 2 stars over the two stored songs.
    EXPECT_EQ(stars(), "x5");
    // A sign-in brings the player's progress from the server; the header counts it again.
    LevelData::_data =
        JSONNode::Parse(R"([{"IdMusic":"1","star":3},{"IdMusic":"2","star":3},{"IdMusic":"9","star":1}])");
    // The new level data and the record are both in place before the event, because the header
    // reads them when "login" reaches it.
    signIn(kSignedIn);
    EventManager::DispatchEvent("login");
    // 3 + 3 + 1, counted from scratch; adding to the x5 shown before would give x12.
    EXPECT_EQ(stars(), "x7");
    EXPECT_EQ(name(), "Lantern Fox");
}

TEST_F(UIMenuTest, SignOutBringsBackTheGuestPictureAndPrompt)
{
    signIn(kSignedIn);
    openMenu();
    // A separate sprite object, so the last check can pass only if the sign-out really put the
    // default back.
    auto other = std::make_shared<Sprite>();
    UIMenu::Instance->avatarUser->sprite = other; // as a downloaded picture would
    // The record is emptied before the event, so the header finds a guest when it redraws.
    signIn("{}");
    EventManager::DispatchEvent("logout");
    EXPECT_EQ(name(), "Sign in");
    EXPECT_EQ(UIMenu::Instance->avatarUser->sprite, UIMenu::Instance->avatarDefault);
}

TEST_F(UIMenuTest, ALanguageChangeRelabelsTheGuestPromptAndTheTabs)
{
    // A language table of this test's own beside the shipped English one.
    const std::filesystem::path assets =
        std::filesystem::temp_directory_path() / ("tambrel-menu-language-" + std::to_string(::getpid()));
    // The process id in the folder's name keeps test processes that run at the same time out of
    // each other's files.
    std::filesystem::create_directories(assets / "Language");
    std::filesystem::copy_file(std::string(TAMBREL_SOURCE_DIR) + "/assets/Language/en.json",
                               assets / "Language/en.json",
                               std::filesystem::copy_options::overwrite_existing);
    // The temporary stream closes at the end of this statement, so the table is whole on disk
    // before anything loads it. It leaves out the second tab's key, which makes that label fall
    // back to English.
    std::ofstream(assets / "Language/ko.json") << R"({"sign_in":"로그인","tab_songs":"노래"})";
    Resources::SetAssetsPath(assets.string());

    // The guest's prompt must be translated, while a player's own name must come through the
    // change untouched.
    for (const char* user : {"{}", kSignedIn}) {
        SCOPED_TRACE(user);
        signIn(user);
        // The round before this one left the language at Korean, so each round goes back to
        // English before its menu opens.
        Stored::SetDataSetting("language", "en");
        Language::SetLanguage("en");
        openMenu();
        Stored::SetDataSetting("language", "ko");
        Language::SetLanguage("ko");
        // Sent after the new language is set, since the labels are written again in response to
        // it.
        EventManager::DispatchEvent("changeLanguage");
        // The std::string makes this compare the text; two char pointers would compare addresses.
        EXPECT_EQ(name(), std::string(user) == "{}" ? "로그인" : "Lantern Fox");
        EXPECT_EQ(find("Tabs/TabBar/0/Label")->GetComponent<Text>()->text, "노래");
        EXPECT_EQ(find("Tabs/TabBar/1/Label")->GetComponent<Text>()->text, "Adventure"); // English fallback
        World::Clear();
    }
    std::filesystem::remove_all(assets);
}

TEST_F(UIMenuTest, ThePlayerButtonOffersSignOutToASignedInPlayer)
{
    signIn(kSignedIn);
    openMenu();
    stepSeconds(0.5);
    tap(find("Header/Player"));
    // An assertion that stops the test, because the lines below read through UIAlert::Instance.
    ASSERT_TRUE(UIAlert::IsShowing());
    EXPECT_EQ(UIAlert::Instance->textTitle->text, "Sign out");
    EXPECT_EQ(UIAlert::Instance->textMessage->text, "Sign out of Lantern Fox?");
    EXPECT_EQ(buttonText(UIAlert::Instance->buttonOk)->text, "OK");
    EXPECT_EQ(buttonText(UIAlert::Instance->buttonCancel)->text, "CANCEL");

    // Back on the alert is its cancel: it closes and nobody is signed out.
    EXPECT_TRUE(UIAlert::backPressed());
    stepSeconds(0.3);
    EXPECT_FALSE(UIAlert::IsShowing());
    // The OK path further down ends in a "Signed out" toast, so no toast here means the back key
    // did not take that path.
    EXPECT_FALSE(Toast::IsShowing());

    tap(find("Header/Player"));
    stepSeconds(0.3);
    tap(UIAlert::Instance->buttonOk.get());
    stepSeconds(0.3);
    EXPECT_FALSE(UIAlert::IsShowing());
    ASSERT_TRUE(Toast::IsShowing());
    EXPECT_EQ(Toast::Instance->textMessage->text, "Signed out");
}

TEST_F(UIMenuTest, AGuestTappingThePlayerGetsNoSignOutAlert)
{
    // This test stores no record itself; it counts on starting as a guest.
    openMenu();
    stepSeconds(0.5);
    tap(find("Header/Player"));
    // Gives an alert time to come up, so one that opens a little late is caught too.
    stepSeconds(0.3);
    EXPECT_FALSE(UIAlert::IsShowing());
}

TEST_F(UIMenuTest, OpeningTheMenuRunsTheClockAtFullSpeedAndStartsTheMenuMusic)
{
    struct Case {
        const char* lastPlayed; // none: nothing played yet
        const char* expected;
    };
    // With nothing played before, the menu starts song "1"; otherwise it takes up the last played
    // one.
    for (const Case& c : std::vector<Case>{{nullptr, "1"}, {"2", "2"}}) {
        SCOPED_TRACE(c.lastPlayed ? c.lastPlayed : "nothing played");
        Stored::SetDataApp("IdMusicPlayLast", c.lastPlayed ? JSONNode(c.lastPlayed) : JSONNode());
        // Forgets the id from the case before, so that a menu that starts no music cannot pass on
        // an old value.
        AudioBackground::IdMusicCurrent.reset();
        Time::timeScale = 0; // as a paused run leaves it
        openMenu();
        EXPECT_EQ(Time::timeScale, 1);
        // An unset id turns into an empty string and fails as a plain mismatch.
        EXPECT_EQ(AudioBackground::IdMusicCurrent.value_or(""), c.expected);
        World::Clear();
    }
}

TEST_F(UIMenuTest, ListenersGoWithTheMenu)
{
    openMenu();
    // Kept as a bare address for comparing. The header is gone by the second count, so it must not
    // be read through.
    const void* header = UIMenu::Instance;
    auto& lists = *EventManager::instance()->eventDictionary;
    // Other objects may listen to the same events, so only entries that belong to this header are
    // counted.
    const auto heard = [&](const char* e) {
        return std::count_if(lists[e].begin(), lists[e].end(),
                             [&](const auto& l) { return l.object == header; });
    };
    for (const char* e : kEvents)
        EXPECT_EQ(heard(e), 1) << e;
    SceneController::GotoScene("GamePlay");
    step(2);
    ASSERT_EQ(UIMenu::Instance, nullptr);
    for (const char* e : kEvents)
        EXPECT_EQ(heard(e), 0) << e;
}

// The back key quits only while the header is on screen (a screen that hides it, like the rank
// list, handles the key itself).
TEST_F(UIMenuTest, TheBackKeyQuitsTheAppWhileTheHeaderIsShown)
{
    struct Case {
        bool hidden;
        double expectedEnd;
    };
    // The key is pressed at about 1 s. With the header shown the run ends there; with it hidden
    // the press changes nothing and the run lasts until quitAfter, at 3 s.
    for (const Case& c : std::vector<Case>{{false, 1.0}, {true, 3.0}}) {
        SCOPED_TRACE(c.hidden ? "header hidden" : "header shown");
        AppOptions options;
        options.headless = true;
        options.quitAfter = 3;
        options.firstScene = "Menu";
        bool pressed = false;
        // The hook captures this case's locals by reference, so it has to be taken off again
        // before they go out of scope.
        App::SetFrameHook([&] {
            if (pressed || Time::timeAsDouble < 1.0 || !UIMenu::Instance)
                return;
            // Set before the dispatch, so the key is sent once per run.
            pressed = true;
            if (c.hidden)
                UIMenu::Instance->Hide();
            EventManager::DispatchEvent("backPressed");
        });
        // The hook's 1 s and the expected end are both measured from zero.
        Time::Reset();
        App::Run(options);
        App::SetFrameHook({});
        // Without this the hidden case could reach 3 s with the key never pressed, and still pass.
        EXPECT_TRUE(pressed);
        EXPECT_NEAR(Time::timeAsDouble, c.expectedEnd, 2 * kFrame);
    }
}
