// Analytics: one asynchronous check, then the collection switch.
#include "app/services/Analytics.h"

#include "platform/sdk/FirebaseAnalytics.h"

void Analytics::Init()
{
    using platform::sdk::FirebaseAnalytics;
    FirebaseAnalytics::CheckAndFixDependenciesAsync(
        [](FirebaseAnalytics::DependencyStatus) { FirebaseAnalytics::SetAnalyticsCollectionEnabled(true); });
}
