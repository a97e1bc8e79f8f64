// The audio offset calibration from the settings tab: the row shows the offset, the box plays its
// clicks through an audio source, taps at a known lateness measure it and Save stores it; Cancel and
// the back key store nothing; the buttons nudge it within its range.
#include "MenuFixture.h"

#include "app/audio/AudioBackground.h"
#include "app/scene/EventManager.h"
#include "app/store/Language.h"
#include "menu/ClickTrack.h"
#include "menu/MenuTopScreen.h"
#include "menu/SettingsTableView.h"
#include "menu/UIBoxCalibration.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

class CalibrationTest : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        cache = data / "cache";
        Device::SetCachePath(cache.string());
    }
    void TearDown() override
    {
        Device::SetCachePath("");
        MenuFixture::TearDown();
    }

    void openSettings(int storedOffsetMs)
    {
        Stored::SaveDataSetting("audioOffsetMs", JSONNode(storedOffsetMs));
        openTab("settings");
        screen = find("Tabs/TabContent/settings/SettingsTableView")->GetComponent<SettingsTableView>();
        ASSERT_NE(screen, nullptr);
    }
    std::string rowDescription()
    {
        auto* r = screen->tableView->GetRow(screen->tableView->GetIndexAtId("audio_offset"));
        return r->_view->transform().Find("RowSetting/Description")->gameObject().GetComponent<Text>()->text;
    }
    void openBox()
    {
        const int index = screen->tableView->GetIndexAtId("audio_offset");
        tap(find("Tabs/TabContent/settings/SettingsTableView/Viewport/Content/Row " + std::to_string(index)));
        ASSERT_TRUE(UIBoxCalibration::IsShowing());
        box = UIBoxCalibration::Instance;
        stepSeconds(0.3);
    }
    std::string shown(const char* part)
    {
        return find(std::string("UIBoxCalibration/Panel/") + part)->GetComponent<Text>()->text;
    }

    // Presses when the track is lateMs past a click, with a finger on the pad or with Space: the
    // press carries that time, as a window's events do, and the next steps take it up.
    void tapLate(double lateMs, bool space)
    {
        // Between steps the track stands where the next step hears it; the press comes lateMs after
        // the next click from there.
        const double next = Time::timeAsDouble + kFrame;
        double wait = ClickTrack::kLengthSeconds;
        for (double click : ClickTrack::ClickSeconds()) {
            double w = std::fmod(click + lateMs / 1000 - box->clicks->time(), ClickTrack::kLengthSeconds);
            if (w < 0)
                w += ClickTrack::kLengthSeconds;
            wait = std::min(wait, w);
        }
        const double at = next + wait;
        const Vector2 where =
            space ? Input::SpaceTouchPosition() : centreOf(find("UIBoxCalibration/Panel/Pad"));
        const int finger = space ? Input::SpaceFingerId : 0;
        if (space)
            Input::QueueKey(Key::Space, true);
        Input::QueuePointer(finger, where, true, at);
        while (Time::timeAsDouble < at) // the step after these takes the press up
            step();
        step();
        if (space)
            Input::QueueKey(Key::Space, false);
        Input::QueuePointer(finger, where, false);
        step();
    }
    static Vector2 centreOf(GameObject* target)
    {
        const auto corners = RectTransform::Of(*target)->GetWorldCorners();
        return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    }
    void tapSixteen(double lateMs)
    {
        for (int i = 0; i < 16; ++i)
            tapLate(lateMs, i % 2 == 1);
    }

    std::filesystem::path cache;
    SettingsTableView* screen = nullptr;
    UIBoxCalibration* box = nullptr;
};

} // namespace

TEST_F(CalibrationTest, TheRowShowsTheStoredOffsetAndOpensTheBoxWithItsClicksPlaying)
{
    struct Case {
        int stored;
        std::string shown;
    };
    for (const Case& c : std::vector<Case>{{40, "+40 ms"}, {0, "0 ms"}, {-15, "-15 ms"}, {900, "+300 ms"}}) {
        openSettings(c.stored);
        EXPECT_EQ(rowDescription(), c.shown);
        openBox();
        EXPECT_EQ(MenuTopScreen(), "calibration");
        EXPECT_EQ(shown("Value"), c.shown);
        EXPECT_EQ(shown("Status"), Language::Format(Language::Get("calibration_taps_left"), "16"));
        ASSERT_TRUE(box->clicks->isPlaying());
        EXPECT_NEAR(box->clicks->clip->length, 9.6, 1e-9);
        const double before = box->clicks->time();
        stepSeconds(0.5);
        EXPECT_NEAR(box->clicks->time() - before, 0.5, 1e-3); // the track's own position moves
        box->onClickCancel();
        stepSeconds(0.3);
        EXPECT_FALSE(UIBoxCalibration::IsShowing());
        EXPECT_FALSE(box->clicks->isPlaying());
        EXPECT_EQ(MenuTopScreen(), "settings");
    }
}

TEST_F(CalibrationTest, TapsAtAKnownLatenessGiveThatOffsetAndSaveStoresIt)
{
    struct Case {
        double lateMs;
        int offsetMs;
        std::string shown;
    };
    for (const Case& c : std::vector<Case>{{40, 40, "+40 ms"}, {-25, -25, "-25 ms"}, {3.4, 3, "+3 ms"}}) {
        openSettings(0);
        openBox();
        tapSixteen(c.lateMs);
        EXPECT_EQ(shown("Value"), c.shown);
        EXPECT_EQ(shown("Status"), Language::Format(Language::Get("calibration_measured"), "0"));
        EXPECT_EQ(Stored::GetDataSetting("audioOffsetMs").AsInt(), 0); // nothing stored before Save
        tap(find("UIBoxCalibration/Panel/Save"));
        stepSeconds(0.3);
        EXPECT_FALSE(UIBoxCalibration::IsShowing());
        EXPECT_EQ(Stored::GetDataSetting("audioOffsetMs").AsInt(), c.offsetMs);
        EXPECT_EQ(rowDescription(), c.shown);
        // Kept in the settings file for the next start.
        Stored::isLoad = false;
        Stored::Load();
        EXPECT_EQ(Stored::GetDataSetting("audioOffsetMs").AsInt(), c.offsetMs);
    }
}

TEST_F(CalibrationTest, ScatteredTapsAreRefusedAndLeaveTheOffsetAsItWas)
{
    openSettings(20);
    openBox();
    for (int i = 0; i < 16; ++i)
        tapLate(i % 2 ? 100 : 0, false);
    EXPECT_EQ(shown("Status"), Language::Format(Language::Get("calibration_too_uneven"), "100"));
    EXPECT_EQ(shown("Value"), "+20 ms");
    // Steady taps after them take over once they fill the window.
    tapSixteen(50);
    EXPECT_EQ(shown("Value"), "+50 ms");
}

TEST_F(CalibrationTest, CancelAndTheBackKeyStoreNothing)
{
    openSettings(20);
    openBox();
    tapSixteen(50);
    ASSERT_EQ(shown("Value"), "+50 ms");
    tap(find("UIBoxCalibration/Panel/Cancel"));
    stepSeconds(0.3);
    EXPECT_FALSE(UIBoxCalibration::IsShowing());
    EXPECT_EQ(Stored::GetDataSetting("audioOffsetMs").AsInt(), 20);
    EXPECT_EQ(rowDescription(), "+20 ms");

    // The back key closes the box as Cancel does.
    openBox();
    tap(find("UIBoxCalibration/Panel/Plus"));
    ASSERT_EQ(shown("Value"), "+25 ms");
    EventManager::DispatchEvent("backPressed");
    stepSeconds(0.3);
    EXPECT_FALSE(UIBoxCalibration::IsShowing());
    EXPECT_EQ(Stored::GetDataSetting("audioOffsetMs").AsInt(), 20);
}

TEST_F(CalibrationTest, TheButtonsNudgeByFiveWithinTheRange)
{
    struct Case {
        int stored;
        std::vector<const char*> presses;
        int saved;
    };
    for (const Case& c : std::vector<Case>{{0, {"Plus", "Plus", "Minus"}, 5},
                                           {-10, {"Minus", "Minus"}, -20},
                                           {295, {"Plus", "Plus", "Plus"}, 300},
                                           {-300, {"Minus"}, -300}}) {
        openSettings(c.stored);
        openBox();
        for (const char* button : c.presses)
            tap(find(std::string("UIBoxCalibration/Panel/") + button));
        EXPECT_EQ(shown("Value"), UIBoxCalibration::FormatOffset(c.saved));
        // The buttons take their own presses: none counted as a tap of the test.
        EXPECT_EQ(box->taps.count(), 0);
        tap(find("UIBoxCalibration/Panel/Save"));
        // Presses while the box fades out change nothing stored.
        tap(find("UIBoxCalibration/Panel/Plus"));
        tap(find("UIBoxCalibration/Panel/Save"));
        stepSeconds(0.3);
        EXPECT_EQ(Stored::GetDataSetting("audioOffsetMs").AsInt(), c.saved);
    }
}

TEST_F(CalibrationTest, AMenuSongThatArrivesLateDoesNotTakeTheClicksOver)
{
    openSettings(0);
    openBox();
    AudioSource* song = AudioBackground::Instance->audioSource;
    song->clip = AudioClip::Load(std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/copper-road.mp3");
    ASSERT_NE(song->clip, nullptr);
    song->Play(); // as the menu's player does once the file has loaded
    step();
    EXPECT_FALSE(song->isPlaying());
    EXPECT_TRUE(box->clicks->isPlaying());
}
