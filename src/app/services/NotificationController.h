// NotificationController: what the app does with reminders as it goes to and from the background.
// PushLocal clears what is pending and, when the server's data state allows reminders, prepares their
// texts in the current language; ScheduleReminder sends one of them to come a day later.
#pragma once

#include <string>
#include <vector>

class NotificationController {
public:
    // A day in the background before the game reminds the player of itself.
    static constexpr double kReminderDelaySeconds = 24 * 60 * 60;

    // The reminder texts PushLocal prepared last; empty when reminders are not allowed.
    static inline std::vector<std::string> listNotification;

    static void PushLocal();
    static void CancelPushLocal();
    // One prepared text, chosen at random, with the app's name as title; nothing when none is prepared.
    static void ScheduleReminder();
};
