// The settings tab: the volume bars, the reset of settings and the language chooser relabelling the
// rows at once.
#include "MenuFixture.h"

#include "app/audio/AudioBackground.h"
#include "app/dialogs/Toast.h"
#include "app/dialogs/UIAlert.h"
#include "app/scene/EventManager.h"
#include "menu/LanguageTableView.h"
#include "menu/SettingsTableView.h"
#include "menu/UIBoxLanguage.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

class SettingsTest : public MenuFixture {
protected:
    void openSettings()
    {
        openTab("settings");
        screen = find("Tabs/TabContent/settings/SettingsTableView")->GetComponent<SettingsTableView>();
        ASSERT_NE(screen, nullptr);
    }
    // Gives the first child of the row's view, or null when the row has no view. The two helpers
    // below use the result unchecked, so the row they name must be on screen: scroll to it first.
    GameObject* row(const std::string& id)
    {
        auto* r = screen->tableView->GetRow(screen->tableView->GetIndexAtId(id));
        return r && r->_view ? &r->_view->transform().GetChild(0)->gameObject() : nullptr;
    }
    std::string rowText(const std::string& id, const char* part)
    {
        return row(id)->transform().Find(part)->gameObject().GetComponent<Text>()->text;
    }
    Slider* bar(const std::string& id)
    {
        return row(id)->transform().Find("Bar")->gameObject().GetComponent<Slider>();
    }

    // Set by openSettings, which every test calls before using the row helpers. The scene owns the
    // object, and TearDown clears it with the world.
    SettingsTableView* screen = nullptr;
};

} // namespace

TEST_F(SettingsTest, TheRowsComeInTheirOrderWithTheirTexts)
{
    openSettings();
    // A desktop has its full-screen row after the audio offset.
    const std::vector<std::string> ids{
        "empty",     "language",    "music",           "sound",          "audio_offset",
        "hit_sound", "full_screen", "contact",         "rate",           "homepage",
        "fanpage",   "youtube",     "restore_setting", "privacy_policy", "info"};
    // The count is asserted first, so the loop never asks for a row beyond the end.
    ASSERT_EQ(screen->tableView->GetNumRows(), static_cast<int>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(screen->tableView->GetRow(static_cast<int>(i))->id, ids[i]);
    EXPECT_EQ(rowText("language", "Name"), "Language");
    EXPECT_EQ(rowText("language", "Description"), "English");
    EXPECT_FALSE(row("music")->transform().Find("Description")->gameObject().activeSelf());
    EXPECT_TRUE(row("music")->transform().Find("Bar")->gameObject().activeSelf());
}

TEST_F(SettingsTest, TheMusicBarSetsTheMenuMusicAtOnceAndTheSoundBarOnlyStores)
{
    openSettings();
    AudioSource* music = AudioBackground::Instance->audioSource;
    ASSERT_NE(music, nullptr);
    // No frame is stepped between setting the bar and reading the volume, so the change has to
    // happen within the call itself.
    bar("music")->SetValue(0.3f);
    EXPECT_FLOAT_EQ(music->volume(), 0.3f);
    EXPECT_FLOAT_EQ(Stored::GetDataSetting("volumeMusic").AsFloat(), 0.3f);
    bar("sound")->SetValue(0.6f);
    EXPECT_FLOAT_EQ(Stored::GetDataSetting("volumeSound").AsFloat(), 0.6f);
    // Still at the music bar's value: moving the sound bar to 0.6 must not reach the menu music.
    EXPECT_FLOAT_EQ(music->volume(), 0.3f);
}

TEST_F(SettingsTest, ResetRestoresTheDefaultsAndKeepsTheRest)
{
    // Set for the whole process, not for this test alone, so the last line puts it back to empty.
    Device::SetSystemLanguage("Thai");
    openSettings();
    // The stored values differ from the defaults, so each check after the reset can tell a
    // restored value from an untouched one. The last song played is the one that must survive.
    Stored::SaveDataSetting("volumeMusic", JSONNode(0.2f));
    Stored::SaveDataSetting("language", JSONNode("vi"));
    Stored::SaveDataApp("numExp", JSONNode(40));
    Stored::SaveDataApp("IdMusicPlayLast", JSONNode("2"));
    Stored::SaveDataSetting("audioOffsetMs", JSONNode(40));
    screen->tableView->ScrollToY(700, 0); // the reset row comes into view
    step(2);
    const int reset = screen->tableView->GetIndexAtId("restore_setting");
    // Row objects are named by index, so the name is built from the id's current place: 12 in the
    // signed-out desktop list.
    tap(find("Tabs/TabContent/settings/SettingsTableView/Viewport/Content/Row " + std::to_string(reset)));
    ASSERT_TRUE(UIAlert::IsShowing());
    UIAlert::Instance->onClickOk();
    stepSeconds(0.4);
    EXPECT_FLOAT_EQ(Stored::GetDataSetting("volumeMusic").AsFloat(), 1);
    EXPECT_FLOAT_EQ(Stored::GetDataSetting("volumeSound").AsFloat(), 1);
    EXPECT_EQ(Stored::GetDataSetting("audioOffsetMs").AsInt(), 0);
    EXPECT_EQ(Stored::GetLanguage(), "th"); // chosen from the device again
    EXPECT_EQ(Stored::GetDataApp("numExp").AsInt(), 0);
    EXPECT_EQ(Stored::GetDataApp("IdMusicPlayLast").Value(), "2");
    EXPECT_TRUE(Toast::IsShowing());
    // Back to the top, because the texts read next belong to rows that need a view again.
    screen->tableView->ScrollToY(0, 0);
    step(2);
    // The expected texts are asked from Language, so they follow the language the reset has just
    // chosen.
    EXPECT_EQ(rowText("language", "Name"), Language::Get("txt_language"));
    EXPECT_EQ(rowText("language", "Description"), Language::Get("language_name"));
    EXPECT_EQ(rowText("audio_offset", "Description"), Language::Format(Language::Get("value_ms"), "0"));
    Device::SetSystemLanguage("");
}

TEST_F(SettingsTest, ChoosingThaiRelabelsTheOpenRowsAtOnceAndIsKeptForTheNextStart)
{
    openSettings();
    // Counts the events heard. It lives on the stack, so its listener has to be removed before the
    // test returns.
    struct Heard {
        int changes = 0;
        void onChange() { ++changes; }
    } heard;
    EventManager::AddEventListener("changeLanguage", EventManager::Listener::Bind(&heard, &Heard::onChange));
    tap(find("Tabs/TabContent/settings/SettingsTableView/Viewport/Content/Row 1"));
    stepSeconds(0.3);
    ASSERT_TRUE(UIBoxLanguage::IsShowing());
    UIBoxLanguage::Instance->languages->onSelected("th");
    stepSeconds(0.3);
    EXPECT_FALSE(UIBoxLanguage::IsShowing());
    EXPECT_EQ(Stored::GetLanguage(), "th");
    EXPECT_EQ(heard.changes, 1);
    EXPECT_EQ(rowText("language", "Name"), "ภาษา");
    EXPECT_EQ(rowText("contact", "Name"), Language::Get("txt_contact"));
    // The line above would also hold if both sides were still English; this one shows that the
    // text has changed.
    EXPECT_NE(rowText("contact", "Name"), "Contact us");
    // The header relabels too: nobody is signed in.
    EXPECT_EQ(find("Header/Player/LevelUser")->GetComponent<Text>()->text, Language::Get("sign_in"));
    EventManager::RemoveEventListener("changeLanguage",
                                      EventManager::Listener::Bind(&heard, &Heard::onChange));

    // The next start reads the stored language.
    Language::SetLanguage("en");
    Stored::isLoad = false;
    Stored::Load();
    EXPECT_EQ(Language::Get("txt_language"), "ภาษา");
}

TEST_F(SettingsTest, TheLanguageBoxOpensAtTheCurrentLanguage)
{
    openSettings();
    for (const char* code : {"lo", "en", "it"}) {
        SCOPED_TRACE(code);
        // Only the stored setting changes here, so the box has to find its place from that.
        Stored::SaveDataSetting("language", JSONNode(code));
        UIBoxLanguage::Show();
        stepSeconds(0.3);
        Plugins::TableView::TableView* list = UIBoxLanguage::Instance->languages->tableView.get();
        const auto* row = list->GetRow(list->GetIndexAtId(code));
        ASSERT_NE(row, nullptr);
        // The row lies wholly within the list's window.
        const float top = list->GetContentPosition() + row->y + row->_height / 2;
        // Heights run upward from the window's top edge at 0, and y is the row's middle. In a
        // window 600 high, a row of 100 must have its top between 0 and -500, give or take half a
        // unit.
        EXPECT_LE(top, 0.5f);
        EXPECT_GE(top - row->_height, -list->heightTableView - 0.5f);
        ASSERT_NE(row->_view, nullptr);
        EXPECT_TRUE(row->_view->activeInHierarchy());
        UIBoxLanguage::Hide();
        stepSeconds(0.3);
    }
}

TEST_F(SettingsTest, TheBackKeyClosesTheLanguageBoxBeforeTheMenuQuits)
{
    openSettings();
    UIBoxLanguage::Show();
    stepSeconds(0.3);
    // True means the box took the key. Once it is closed the answer is false, which leaves the key
    // to the menu.
    EXPECT_TRUE(UIBoxLanguage::backPressed());
    stepSeconds(0.3);
    EXPECT_FALSE(UIBoxLanguage::IsShowing());
    EXPECT_FALSE(UIBoxLanguage::backPressed());
}

TEST_F(SettingsTest, ASignedInPlayerHasASignOutRowThatComesAndGoesWithTheAccount)
{
    openSettings();
    // An id that is not in the list gives -1.
    EXPECT_EQ(screen->tableView->GetIndexAtId("sign_out"), -1);

    JSONNode user = JSONNode::Parse(R"({"UserId":"7","FullName":"Mai Linh"})");
    // The account is stored before the event goes out, since the event carries no user and the
    // row's description must come from the store.
    Stored::SaveDataApp("User", user);
    EventManager::DispatchEvent("login");
    step();
    const int index = screen->tableView->GetIndexAtId("sign_out");
    ASSERT_GT(index, screen->tableView->GetIndexAtId("privacy_policy"));
    EXPECT_EQ(screen->tableView->GetDataRow(index).Get("description").Value(), "Mai Linh");
    // The touch is handed straight to the screen, so the row need not be scrolled into view.
    screen->onRowTouch(*screen->tableView, "ended", *screen->tableView->GetRow(index));
    EXPECT_TRUE(UIAlert::IsShowing()); // the sign-out question, as from the header

    Stored::SaveDataApp("User", JSONNode::NewObject());
    EventManager::DispatchEvent("logout");
    step();
    EXPECT_EQ(screen->tableView->GetIndexAtId("sign_out"), -1);
    // The row after it is still there: signing out removes its own row and not the end of the
    // list.
    EXPECT_NE(screen->tableView->GetIndexAtId("info"), -1);
}

TEST_F(SettingsTest, TheHitSoundRowTurnsTheLandingClickOnAndOff)
{
    openSettings();
    EXPECT_EQ(rowText("hit_sound", "Description"), "Off");
    const int index = screen->tableView->GetIndexAtId("hit_sound");
    screen->onRowTouch(*screen->tableView, "ended", *screen->tableView->GetRow(index));
    EXPECT_TRUE(Stored::GetDataSetting("hitSound").AsBool());
    // Read from the row's data and not from its drawn text, so no frame is needed after the touch.
    // The index stays good because switching adds or removes no row.
    EXPECT_EQ(screen->tableView->GetDataRow(index).Get("description").Value(), "On");
    screen->onRowTouch(*screen->tableView, "ended", *screen->tableView->GetRow(index));
    EXPECT_FALSE(Stored::GetDataSetting("hitSound").AsBool());
    EXPECT_EQ(screen->tableView->GetDataRow(index).Get("description").Value(), "Off");
}
