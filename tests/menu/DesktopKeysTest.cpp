// The menu's keys on a desktop, on the real menu scene: Escape asks before quitting while a phone's
// back button quits at once, Enter plays the focused song, a song playing in the menu follows the
// focus moved with Down and Up, and F11 and the settings' row switch full screen.
#include "MenuFixture.h"

#include "Library/LibrarySettings.h"
#include "Library/download/MediaServer.h"
#include "app/audio/AudioBackground.h"
#include "app/dialogs/UIAlert.h"
#include "app/startup/UIGlobal.h"
#include "app/store/ConfigApp.h"
#include "app/store/FullScreen.h"
#include "game/run/GameManager.h"
#include "menu/SettingsTableView.h"
#include "menu/SongsTableView.h"
#include "platform/audio/Audio.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

using namespace platform;

namespace {

class DesktopKeys : public MenuFixture {
public:
    void press(Key key)
    {
        Input::QueueKey(key, true);
        step();
        Input::QueueKey(key, false);
        step();
    }
    SongsTableView* songs() const
    {
        GameObject* list = GameObject::Find("SongsTableView");
        return list ? list->GetComponent<SongsTableView>() : nullptr;
    }
    std::string focused() const
    {
        SongsTableView* s = songs();
        return s->tableView->GetRow(s->indexRowFocus)->data.Get("IdMusic").Value();
    }
};

// The whole app runs headless on the menu, the shell's back-key handler over it; `keys` are pressed
// from 1 s on, one every half second, and `during` looks at each moment. Gives when the app ended.
double runMenu(const std::vector<Key>& keys, const std::function<void(int pressed)>& during, double quitAfter)
{
    AppOptions options;
    options.headless = true;
    options.quitAfter = quitAfter;
    options.firstScene = "Menu";
    size_t next = 0;
    bool down = false;
    App::SetFrameHook([&] {
        if (!GameObject::Find("UIGlobal"))
            GameObject::Create("UIGlobal")->AddComponent<UIGlobal>();
        if (down) {
            Input::QueueKey(keys[next - 1], false);
            down = false;
            return;
        }
        if (next < keys.size() && Time::timeAsDouble >= 1.0 + 0.5 * next) {
            during(static_cast<int>(next));
            Input::QueueKey(keys[next++], true);
            down = true;
        }
    });
    Time::Reset();
    App::Run(options);
    App::SetFrameHook({});
    during(static_cast<int>(next));
    return Time::timeAsDouble;
}

TEST_F(DesktopKeys, EscapeAsksBeforeQuittingAndAPhonesBackButtonQuitsAtOnce)
{
    // Escape asks; Escape again is the dialog's cancel; a third Escape asks again and its answer
    // quits.
    std::vector<bool> asked;
    const double ended = runMenu(
        {Key::Escape, Key::Escape, Key::Escape, Key::Tab},
        [&](int pressed) {
            asked.push_back(UIAlert::IsShowing());
            if (pressed == 3 && UIAlert::IsShowing()) {
                EXPECT_EQ(UIAlert::Instance->textTitle->text, "Quit");
                EXPECT_EQ(UIAlert::Instance->textMessage->text, "Quit " + ConfigApp::AppName + "?");
                UIAlert::Instance->onClickOk();
            }
        },
        5);
    EXPECT_EQ(asked, (std::vector<bool>{false, true, false, true, false}));
    EXPECT_LT(ended, 2.5 + 0.5);

    const double back = runMenu(
        {Key::Back}, [](int) {}, 5);
    EXPECT_NEAR(back, 1.0, 3 * kFrame);
}

TEST_F(DesktopKeys, EnterPlaysTheFocusedSongUnlessADialogLiesOverTheList)
{
    openMenu();
    step(30);
    ASSERT_NE(songs(), nullptr);
    ASSERT_EQ(focused(), "1");
    UIAlert::Show("Title", "Message");
    step(20);
    press(Key::Return);
    EXPECT_NE(World::ActiveSceneName(), "GamePlay");
    UIAlert::Instance->onClickOk();
    step(30);
    press(Key::Down);
    step(40);
    ASSERT_EQ(focused(), "2");
    press(Key::Return);
    step();
    EXPECT_EQ(World::ActiveSceneName(), "GamePlay");
    EXPECT_EQ(GameManager::dataSong.Get("IdMusic").Value(), "2");
}

TEST_F(DesktopKeys, TheSongPlayingInTheMenuFollowsTheFocusMovedByTheKeys)
{
    testing_support::MediaServer media;
    ConfigApp::MediaBaseUrl = media.mediaBase();
    Library::LibrarySettings::Configure(ConfigApp::ForLibrary());
    Audio::Init(false);
    const std::string folder = std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/";
    Global::dataLoadSongs = catalogue({{"1", "Copper Road"}, {"2", "Ember Steps"}, {"3", "Neon Tide"}});
    int i = 0;
    for (const char* file : {"copper-road", "ember-steps", "neon-tide"}) {
        std::ifstream in(folder + file + ".mp3", std::ios::binary);
        media.Put(std::string("/api/") + file + ".mp3", {std::istreambuf_iterator<char>(in), {}});
        Global::dataLoadSongs["data"][i]["Background"] = std::string(file) + ".mp3";
        Global::dataLoadSongs["data"][i++]["Data"] = std::string(file) + ".mid";
    }
    openMenu();
    // The menu plays the first song of the catalogue, its row marked as playing.
    // The preview comes over HTTP: frames are waited out in real time too, so a busy machine's
    // slower download still arrives within the ten seconds.
    auto waitFor = [&](const std::string& id) {
        for (int f = 0;
             f < 60 * 10 && !(AudioBackground::IdMusicCurrent && *AudioBackground::IdMusicCurrent == id);
             ++f) {
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return AudioBackground::IdMusicCurrent.value_or("");
    };
    ASSERT_EQ(waitFor("1"), "1");
    auto marked = [&](const std::string& id) {
        SongsTableView* s = songs();
        GameObject* art =
            Plugins::TableView::TableView::TemplateOf(*s->tableView->GetRow(s->tableView->GetIndexAtId(id)));
        return art->transform().Find("IconSong/Pause")->gameObject().activeSelf();
    };
    step(30);
    EXPECT_TRUE(marked("1"));
    press(Key::Down);
    // The mark leaves the song left at once and the new one takes it.
    EXPECT_FALSE(marked("1"));
    EXPECT_TRUE(marked("2"));
    EXPECT_EQ(waitFor("2"), "2");
    step(40);
    EXPECT_EQ(focused(), "2");
    EXPECT_TRUE(marked("2"));
    EXPECT_FALSE(marked("1"));
    press(Key::Up);
    EXPECT_EQ(waitFor("1"), "1");
    step(40);
    EXPECT_EQ(focused(), "1");

    // A player who stopped the music browses in silence.
    AudioBackground::Stop();
    step(5);
    press(Key::Down);
    step(60);
    EXPECT_FALSE(AudioBackground::IdMusicCurrent.has_value());
}

TEST_F(DesktopKeys, F11AndTheSettingsRowSwitchFullScreenAndTheSettingIsKept)
{
    openTab("settings");
    GameObject::Create("UIGlobal")->AddComponent<UIGlobal>();
    step();
    auto rowText = [] {
        GameObject* list = GameObject::Find("SettingsTableView");
        SettingsTableView* s = list->GetComponent<SettingsTableView>();
        const int index = s->tableView->GetIndexAtId("full_screen");
        GameObject* art = Plugins::TableView::TableView::TemplateOf(*s->tableView->GetRow(index));
        return art->transform().Find("Name")->gameObject().GetComponent<Text>()->text + " / " +
               art->transform().Find("Description")->gameObject().GetComponent<Text>()->text;
    };
    ASSERT_TRUE(FullScreen::Available());
    EXPECT_FALSE(App::IsFullScreen());
    EXPECT_EQ(rowText(), "Full screen / Off (F11)");
    press(Key::F11);
    step();
    EXPECT_TRUE(App::IsFullScreen());
    EXPECT_TRUE(Stored::GetDataSetting(FullScreen::SettingKey).AsBool());
    EXPECT_EQ(rowText(), "Full screen / On (F11)");
    // A touch on the row switches it back.
    GameObject* list = GameObject::Find("SettingsTableView");
    SettingsTableView* s = list->GetComponent<SettingsTableView>();
    Plugins::TableView::BaseRow* row = s->tableView->GetRow(s->tableView->GetIndexAtId("full_screen"));
    s->onRowTouch(*s->tableView, "ended", *row);
    step();
    EXPECT_FALSE(App::IsFullScreen());
    EXPECT_EQ(rowText(), "Full screen / Off (F11)");
    // Kept with the settings: read back and applied at the next start.
    press(Key::F11);
    Stored::Load();
    App::SetFullScreen(false);
    FullScreen::Apply();
    EXPECT_TRUE(App::IsFullScreen());
    App::SetFullScreen(false);
    Language::SetLanguage("ja");
    s->reloadData();
    step();
    EXPECT_EQ(rowText(), "全画面表示 / オン (F11)");
}

} // namespace
