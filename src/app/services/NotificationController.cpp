// NotificationController: the data state's "notifications"/"isLocalPush" switch and the three texts.
#include "app/services/NotificationController.h"

#include "Library/WebService.h"
#include "app/services/Notification.h"
#include "app/store/ConfigApp.h"
#include "app/store/Language.h"
#include "platform/sdk/LocalNotifications.h"

#include <random>

// Cancels and clears before it asks the data state, so when reminders are off, or no data state is
// there, the list stays empty and ScheduleReminder sends nothing.
void NotificationController::PushLocal()
{
    Notification::cancelScheduleLocal();
    listNotification.clear();
    const platform::JSONNode notifications = Library::WebService::getDataState("notifications");
    if (notifications.IsNone() || !notifications.Get("isLocalPush").AsBool())
        return;
    for (const char* key : {"local_notification_1", "local_notification_3", "local_notification_4"})
        listNotification.push_back(Language::Get(key));
}

void NotificationController::CancelPushLocal()
{
    Notification::cancelScheduleLocal();
}

void NotificationController::ScheduleReminder()
{
    if (listNotification.empty())
        return;
    // Static, so the generator is seeded once per run and later calls go on with its sequence.
    static std::mt19937 random{std::random_device{}()};
    // Both bounds are inclusive: three texts give 0 to 2. The empty check above keeps size() - 1
    // from wrapping round.
    std::uniform_int_distribution<size_t> pick(0, listNotification.size() - 1);
    Notification::scheduleLocal(platform::sdk::LocalNotifications::Now() + kReminderDelaySeconds,
                                ConfigApp::AppName, listNotification[pick(random)]);
}
