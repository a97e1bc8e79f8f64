// LocalNotifications: the desktop stand-in of the phone's local-notification service. It keeps the
// app's channels and its pending notifications in "notifications.json" in the data folder (so what
// the game asked for can be seen), and when a pending notification falls due while the game runs it
// is shown through the desktop's notifier (notify-send) when there is one, else written to the log.
#pragma once

#include <string>
#include <vector>

namespace platform::sdk {

class LocalNotifications {
public:
    struct Channel {
        std::string id;
        std::string name;
        std::string description;
        int importance = 3;
    };
    struct Pending {
        std::string channelId;
        std::string title;
        std::string text;
        double fireTime = 0; // seconds since the epoch
    };

    // Registering a channel again replaces it.
    static void RegisterChannel(const Channel& channel);
    static void SendNotification(const std::string& channelId, const std::string& title,
                                 const std::string& text, double fireTime);
    static void CancelAllNotifications();
    static std::vector<Pending> PendingNotifications();
    static std::vector<Channel> Channels();
    // Shows and drops the notifications due at `now`; returns how many were shown.
    static int DeliverDue(double now);
    // Seconds since the epoch, the clock the fire times use.
    static double Now();
};

} // namespace platform::sdk
