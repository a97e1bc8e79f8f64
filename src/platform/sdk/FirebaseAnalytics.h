// FirebaseAnalytics: the desktop stand-in of the analytics SDK. The dependency check completes on a
// later frame with the status the settings name ("FirebaseDependencies": "available" by default, or
// "unavailable"); once collection is on, the events the SDK gathers by itself are written as JSON
// lines to "analytics.jsonl" in the data folder. It takes no user name, password or device id: the
// game hands it nothing personal and it records nothing of the kind.
#pragma once

#include "platform/json/JSONNode.h"

#include <functional>
#include <string>

namespace platform::sdk {

class FirebaseAnalytics {
public:
    enum class DependencyStatus { Available, UnavailableOther };

    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onComplete);
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static bool IsCollectionEnabled();
    // An event the SDK gathers itself (session start, app to the background and back); dropped while
    // collection is off.
    static void LogEvent(const std::string& name, const JSONNode& parameters = JSONNode::NewObject());
    static std::string EventsPath();
};

} // namespace platform::sdk
