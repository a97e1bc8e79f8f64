// Notification: the app's local reminders on the platform's notification service, on the channel
// "channel_id".
#pragma once

#include <string>

class Notification {
public:
    // Start-up: no reminder outlives a return to the app.
    static void Init();
    static void cancelScheduleLocal();
    // time: seconds since the epoch.
    static void scheduleLocal(double time, const std::string& title, const std::string& body);
};
