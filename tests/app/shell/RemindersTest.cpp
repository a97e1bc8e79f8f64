// Reminders and analytics: pending reminders cleared at start, on the way to the background, on the
// way back and at quit; texts prepared only when the server allows reminders; the analytics switch
// turned on once the dependency check answers, with nothing personal in what it writes.
#include "Library/WebService.h"
#include "app/services/Analytics.h"
#include "app/services/Notification.h"
#include "app/services/NotificationController.h"
#include "app/startup/UIGlobal.h"
#include "app/store/ConfigApp.h"
#include "app/store/Language.h"
#include "platform/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/Resources.h"
#include "platform/json/Settings.h"
#include "platform/sdk/FirebaseAnalytics.h"
#include "platform/sdk/LocalNotifications.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace platform;
using platform::sdk::LocalNotifications;

namespace {

// Gives each test an empty data folder, the real assets, English texts and a captured log. The
// folder name holds the process id, so test processes running side by side do not share a reminder
// file.
class Reminders : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = std::filesystem::temp_directory_path() / ("tambrel-reminders-" + std::to_string(getpid()));
        // Process ids are reused, so a folder left by an earlier run may have the same name. It is
        // removed before the path is handed to the device.
        std::filesystem::remove_all(data);
        Device::SetDataPath(data.string());
        Resources::SetAssetsPath(std::string(TAMBREL_SOURCE_DIR) + "/assets");
        Language::SetLanguage("en");
        Log::SetQuiet(true);
        // The capture is what lets a test read back a delivered reminder as a log line.
        Log::StartCapture();
        unsetenv("DISPLAY"); // delivery goes to the log, never to the desktop of whoever runs the tests
    }
    void TearDown() override
    {
        Log::StopCapture();
        World::Clear();
        Routines::Clear();
        Resources::SetAssetsPath("");
        std::filesystem::remove_all(data);
    }
    // Puts {"isLocalPush": allowed} under "notifications" in the data state, the way the server's
    // answer would carry it. The data state is static and is not reset by the fixture, so a test
    // that needs the entry to be absent has to empty it first.
    void allowReminders(bool allowed)
    {
        JSONNode notifications = JSONNode::NewObject();
        notifications.Set("isLocalPush", JSONNode(allowed));
        Library::WebService::setDataState("notifications", notifications);
    }
    std::filesystem::path data;
};

} // namespace

// Schedules a reminder a minute ahead, so it is surely still pending, and expects the start-up
// call to drop it.
TEST_F(Reminders, StartClearsWhateverWasPendingAndTheFileShowsIt)
{
    Notification::scheduleLocal(LocalNotifications::Now() + 60, "Tambrel", "Come back");
    // These two are ASSERTs because the first channel is read by index next.
    ASSERT_EQ(LocalNotifications::PendingNotifications().size(), 1u);
    ASSERT_EQ(LocalNotifications::Channels().size(), 1u);
    EXPECT_EQ(LocalNotifications::Channels()[0].name, "Default Channel");
    // The file lies in the data folder set by the fixture, which shows that pending reminders are
    // also kept on disk.
    EXPECT_TRUE(std::filesystem::exists(data / "notifications.json"));
    Notification::Init();
    EXPECT_TRUE(LocalNotifications::PendingNotifications().empty());
}

// Three states of the server's entry: absent, present but off, and on. Only the last gives texts,
// while the pending list has to end up empty in all three.
TEST_F(Reminders, TextsArePreparedOnlyWhenTheServerAllowsThem)
{
    struct Case {
        bool set;
        bool allowed;
        size_t texts;
    };
    // The allowed case has to stay last, because the checks after the loop read the three texts it
    // leaves in the list.
    for (const Case& c : std::vector<Case>{{false, false, 0}, {true, false, 0}, {true, true, 3}}) {
        Library::WebService::_dataStateApp = JSONNode::NewObject();
        if (c.set)
            allowReminders(c.allowed);
        // A leftover reminder is planted in every round. Without it an empty list would not show
        // that PushLocal clears, also when reminders are not allowed.
        Notification::scheduleLocal(LocalNotifications::Now() + 60, "Tambrel", "stale");
        NotificationController::PushLocal();
        EXPECT_TRUE(LocalNotifications::PendingNotifications().empty());
        EXPECT_EQ(NotificationController::listNotification.size(), c.texts);
    }
    EXPECT_EQ(NotificationController::listNotification[0], Language::Get("local_notification_1"));
    // Position and key number differ: the third text comes from "local_notification_4", not from a
    // key ending in 3.
    EXPECT_EQ(NotificationController::listNotification[2], Language::Get("local_notification_4"));
}

// Goes through pause, resume and quit with the real UIGlobal component, so the path from the app's
// notifications to the reminder list is tested as a whole.
TEST_F(Reminders, NothingIsPendingAfterABackgroundAndForegroundPairOrAfterQuit)
{
    allowReminders(true);
    GameObject::Create("UIGlobal")->AddComponent<UIGlobal>();
    // One frame runs first so that the component is live before the pause is announced.
    App::Step(1.0 / 60.0);
    App::NotifyApplicationPause(true);
    const auto pending = LocalNotifications::PendingNotifications();
    ASSERT_EQ(pending.size(), 1u); // one reminder waits while the game is away
    EXPECT_EQ(pending[0].title, ConfigApp::AppName);
    // The clock is read again after the reminder was scheduled, so the time is compared with a
    // tolerance of 5 seconds.
    EXPECT_NEAR(pending[0].fireTime,
                LocalNotifications::Now() + NotificationController::kReminderDelaySeconds, 5);
    App::NotifyApplicationPause(false);
    EXPECT_TRUE(LocalNotifications::PendingNotifications().empty());

    // Quitting clears too; App::Run calls the quit handler as it ends.
    Notification::scheduleLocal(LocalNotifications::Now() + 60, "Tambrel", "stale");
    // The run needs no window and ends by itself after a short time, so Run returns and the list
    // can be checked after the quit handler.
    AppOptions options;
    options.headless = true;
    options.quitAfter = 0.05;
    App::Run(options);
    EXPECT_TRUE(LocalNotifications::PendingNotifications().empty());
}

// One reminder is a second overdue and the other an hour away. DeliverDue returns how many it
// showed, here 1, and keeps the later one.
TEST_F(Reminders, ADueReminderIsShownOnceAndLeavesTheList)
{
    Notification::scheduleLocal(LocalNotifications::Now() - 1, "Tambrel", "Your songs miss you");
    Notification::scheduleLocal(LocalNotifications::Now() + 3600, "Tambrel", "Later");
    EXPECT_EQ(LocalNotifications::DeliverDue(LocalNotifications::Now()), 1);
    EXPECT_TRUE(Log::Contains("Notification: Tambrel: Your songs miss you"));
    ASSERT_EQ(LocalNotifications::PendingNotifications().size(), 1u);
    EXPECT_EQ(LocalNotifications::PendingNotifications()[0].text, "Later");
    // A second call at once finds nothing due, because a delivered reminder leaves the list and is
    // not shown again.
    EXPECT_EQ(LocalNotifications::DeliverDue(LocalNotifications::Now()), 0);
}

// Runs the start-up with both answers of the dependency check. Collection has to be on after
// either, but only from the next frame.
TEST_F(Reminders, AnalyticsCollectsOnceTheCheckAnswersWhateverItSays)
{
    for (const char* status : {"available", "unavailable"}) {
        // The switch is turned off again in each round, otherwise the second status would pass on
        // what the first one had turned on.
        sdk::FirebaseAnalytics::SetAnalyticsCollectionEnabled(false);
        Settings::Set("FirebaseDependencies", JSONNode(status));
        Analytics::Init();
        EXPECT_FALSE(sdk::FirebaseAnalytics::IsCollectionEnabled()) << "the check answers on a later frame";
        App::Step(1.0 / 60.0);
        EXPECT_TRUE(sdk::FirebaseAnalytics::IsCollectionEnabled()) << status;
    }
    std::ifstream in(sdk::FirebaseAnalytics::EventsPath());
    std::stringstream lines;
    lines << in.rdbuf();
    // This also shows that the file has content. On an empty file the two checks for missing
    // device data below would pass without meaning anything.
    EXPECT_NE(lines.str().find("\"event\":\"session_start\""), std::string::npos);
    EXPECT_EQ(lines.str().find(Device::DeviceUniqueIdentifier()), std::string::npos);
    EXPECT_EQ(lines.str().find(Device::DeviceName()), std::string::npos);
    // The dependency status was written to the shared settings, and the fixture does not reset
    // those, so the test does it itself.
    Settings::Reset();
}
