// Notification: registers the channel before every send (registering it again is harmless).
#include "app/services/Notification.h"

#include "platform/sdk/LocalNotifications.h"

using platform::sdk::LocalNotifications;

void Notification::Init()
{
    cancelScheduleLocal();
}

void Notification::cancelScheduleLocal()
{
    LocalNotifications::CancelAllNotifications();
}

void Notification::scheduleLocal(double time, const std::string& title, const std::string& body)
{
    LocalNotifications::RegisterChannel({"channel_id", "Default Channel", "Generic notifications", 3});
    LocalNotifications::SendNotification("channel_id", title, body, time);
}
