// FacebookSdk: the SDK's states and its callbacks as tasks on a persistent host, counted in frames.
#include "platform/sdk/FacebookSdk.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/crypto/Crypto.h"
#include "platform/json/Settings.h"

#include <algorithm>

namespace platform::sdk {

namespace {

// Answers sign-in and profile reads from the settings block, without any network. Init,
// LogInWithReadPermissions and API each queue a closure on FacebookTasks, whose Update counts it
// down and runs it, so results never arrive inside the call that asked. The closures test the
// shared flags when they run, not when they are queued: a sign-in needs Init's task to have run by
// then, and a read needs a completed sign-in.
bool gInitialized = false;
bool gLoggedIn = false;
std::function<void(bool)> gOnHideUnity;
std::vector<std::string> gPermissions;

// Falls back to an empty object, so callers can look up keys without checking that the block
// exists.
JSONNode block()
{
    JSONNode settings = Settings::Get("FacebookSdk");
    return settings.IsObject() ? settings : JSONNode::NewObject();
}

// A sign-in of a fresh checkout succeeds with this profile, so the social button works on ./run.
JSONNode profile()
{
    // A configured profile replaces the built-in one whole; the two are not merged.
    JSONNode configured = block().Get("profile");
    if (configured.IsObject())
        return configured;
    return JSONNode::Parse(R"({"id":"100000000000001","name":"Local Player","first_name":"Local",)"
                           R"("last_name":"Player"})");
}

// The fallback serves only an absent key; a key that is present but empty is returned as it is.
std::string setting(const char* key, const char* fallback)
{
    const JSONNode value = block().Get(key);
    return value.IsNone() ? fallback : value.Value();
}

// The local services' defaults for a development checkout.
std::string newToken()
{
    const std::string id = profile().Get("id").Value();
    return "EAAdev." + id + "." +
           platform::HmacSha256Hex(setting("tokenKey", "tambrel-local-facebook"),
                                   setting("appId", "tambrel-local") + "." + id);
}

struct Task {
    int frames;
    std::function<void()> run;
};

// Runs each callback after its frames have passed, on the main thread.
class FacebookTasks : public Behaviour {
public:
    static FacebookTasks* instance()
    {
        if (!host) {
            GameObject* go = GameObject::Create("FacebookSdk");
            GameObject::DontDestroyOnLoad(go);
            host = go->AddComponent<FacebookTasks>();
        }
        return host;
    }
    // Frames below 1 count as 1, so a task waits at least until the host's next Update.
    static void later(std::function<void()> run, int frames = 1)
    {
        instance()->pending.push_back({std::max(1, frames), std::move(run)});
    }
    std::vector<Task> pending;
    void Update() override
    {
        // Due tasks are moved out before any of them runs, because a callback may call later() and
        // grow pending, which would invalidate the iterator. Tasks due together run in the order
        // they were queued.
        std::vector<std::function<void()>> due;
        for (auto it = pending.begin(); it != pending.end();) {
            if (--it->frames <= 0) {
                due.push_back(std::move(it->run));
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& f : due)
            f();
    }
    void OnDestroy() override
    {
        // Clearing the pointer lets the next instance() build a new host; tasks still pending go
        // with the old one.
        if (host == this)
            host = nullptr;
    }

private:
    static inline FacebookTasks* host = nullptr;
};

// Picks the names out of the query: "/me?fields=id,name&x=1" is cut to "id,name" and gives id and
// name. Empty names, as in "id,,name", are skipped, and a query without "fields=" gives an empty
// list.
std::vector<std::string> fieldsOf(const std::string& query)
{
    std::vector<std::string> fields;
    const size_t at = query.find("fields=");
    if (at == std::string::npos)
        return fields;
    std::string list = query.substr(at + 7);
    list = list.substr(0, list.find('&'));
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            fields.push_back(list.substr(start, end - start));
        // When the last name ends at the end of the list, this steps past its size and stops the
        // loop.
        start = end + 1;
    }
    return fields;
}

} // namespace

void FacebookSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity)
{
    gOnHideUnity = std::move(onHideUnity);
    FacebookTasks::later([onInitComplete] {
        gInitialized = true;
        if (onInitComplete)
            onInitComplete();
    });
}

bool FacebookSdk::IsInitialized()
{
    return gInitialized;
}

bool FacebookSdk::IsLoggedIn()
{
    return gLoggedIn;
}

void FacebookSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                           std::function<void(const LoginResult&)> callback)
{
    gPermissions = permissions;
    // Outcome and delay are fixed here, at the call; a settings change while the sign-in is
    // pending does not alter it.
    const JSONNode settings = block();
    const std::string outcome = settings.Get("login").IsNone() ? "success" : settings.Get("login").Value();
    const int frames = settings.Get("frames").IsNone() ? 3 : settings.Get("frames").AsInt();
    // The SDK's sign-in page covers the game until the player leaves it.
    if (gOnHideUnity)
        gOnHideUnity(false);
    FacebookTasks::later(
        [callback, outcome, settings] {
            LoginResult result;
            // Checked on delivery, so a sign-in requested right after Init still works: Init's
            // task was queued earlier and waits one frame, against three here by default.
            if (!gInitialized) {
                result.error = "The SDK has not been initialised";
            } else if (outcome == "success") {
                gLoggedIn = true;
                result.accessToken = newToken();
            } else if (outcome == "cancel") {
                result.cancelled = true;
            } else {
                const std::string error = settings.Get("error").Value();
                result.error = error.empty() ? "Facebook sign-in failed" : error;
            }
            // The game is told it is visible again before it gets the result, whatever the
            // outcome.
            if (gOnHideUnity)
                gOnHideUnity(true);
            if (callback)
                callback(result);
        },
        frames);
}

void FacebookSdk::API(const std::string& query, std::function<void(const GraphResult&)> callback)
{
    FacebookTasks::later([query, callback] {
        GraphResult result;
        if (!gLoggedIn) {
            // On either error resultDictionary keeps its default value, so callers should look at
            // error first.
            result.error = "An active access token must be used to query information about the current user.";
        } else if (query.rfind("/me", 0) != 0) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            result.error = "Unsupported get request";
        } else {
            const JSONNode me = profile();
            std::vector<std::string> fields = fieldsOf(query);
            if (fields.empty())
                fields = {"id", "name"};
            result.resultDictionary = JSONNode::NewObject();
            // Fields the profile lacks are left out of the result without an error.
            for (const std::string& field : fields)
                if (me.HasKey(field))
                    result.resultDictionary.Add(field, me.Get(field));
        }
        if (callback)
            callback(result);
    });
}

void FacebookSdk::LogOut()
{
    // Reads already queued fail from here on, since they test this flag when they run. The
    // recorded permissions stay.
    gLoggedIn = false;
}

const std::vector<std::string>& FacebookSdk::RequestedPermissions()
{
    return gPermissions;
}

} // namespace platform::sdk
