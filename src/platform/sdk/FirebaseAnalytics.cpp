// FirebaseAnalytics: the dependency check as a one-frame task on a persistent host, and the event file.
#include "platform/sdk/FirebaseAnalytics.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/file/WholeFile.h"
#include "platform/json/Settings.h"

#include <chrono>
#include <filesystem>
#include <vector>

namespace platform::sdk {

namespace {

// Off at start, so events logged before collection is enabled are dropped, not kept for later.
bool gEnabled = false;

// Runs the SDK's pending task callbacks on the frame after they were asked for, as the real SDK's
// tasks complete on a later main-thread turn.
class FirebaseTasks : public Behaviour {
public:
    // Made on first use and again after it was destroyed; it outlives scene loads, so a pending
    // callback still arrives.
    static FirebaseTasks* instance()
    {
        if (!host) {
            GameObject* go = GameObject::Create("FirebaseApp");
            GameObject::DontDestroyOnLoad(go);
            host = go->AddComponent<FirebaseTasks>();
        }
        return host;
    }
    std::vector<std::function<void()>> pending;
    void Update() override
    {
        std::vector<std::function<void()>> due;
        // Swapping empties pending before any callback runs, so one that queues another task
        // neither disturbs this loop nor runs it before the next update.
        due.swap(pending);
        for (auto& f : due)
            f();
    }
    void OnDestroy() override
    {
        if (host == this)
            host = nullptr;
    }

private:
    static inline FirebaseTasks* host = nullptr;
};

} // namespace

// The status is settled at the call and only its delivery waits for the host's update. A setting
// other than "available" reports UnavailableOther.
void FirebaseAnalytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onComplete)
{
    const DependencyStatus status = Settings::GetString("FirebaseDependencies", "available") == "available"
                                        ? DependencyStatus::Available
                                        : DependencyStatus::UnavailableOther;
    FirebaseTasks::instance()->pending.push_back([onComplete, status] {
        if (onComplete)
            onComplete(status);
    });
}

void FirebaseAnalytics::SetAnalyticsCollectionEnabled(bool enabled)
{
    const bool was = gEnabled;
    // Set before logging, since LogEvent drops events while collection is off. Only a change from
    // off to on starts a session; enabling twice logs one event.
    gEnabled = enabled;
    if (enabled && !was)
        LogEvent("session_start");
}

bool FirebaseAnalytics::IsCollectionEnabled()
{
    return gEnabled;
}

std::string FirebaseAnalytics::EventsPath()
{
    return (std::filesystem::path(Device::DataPath()) / "analytics.jsonl").string();
}

void FirebaseAnalytics::LogEvent(const std::string& name, const JSONNode& parameters)
{
    if (!gEnabled)
        return;
    JSONNode line = JSONNode::NewObject();
    using namespace std::chrono;
    line.Set("time", JSONNode(duration<double>(system_clock::now().time_since_epoch()).count()));
    line.Set("event", JSONNode(name));
    line.Set("params", parameters.IsNone() ? JSONNode::NewObject() : parameters);
    std::error_code ignored;
    std::filesystem::create_directories(Device::DataPath(), ignored);
    // Appended without waiting on a pipe or writing through a link planted in the data folder.
    if (!AppendToFile(EventsPath(), line.ToString() + "\n"))
        Log::Write("Analytics: cannot write " + EventsPath());
}

} // namespace platform::sdk
