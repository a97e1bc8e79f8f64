// LocalNotifications: a small JSON file of channels and pending notifications, read and written whole
// on every change; delivery through notify-send, started without a shell.
#include "platform/sdk/LocalNotifications.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/file/WholeFile.h"
#include "platform/json/JSONNode.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Queues notifications in a JSON store and shows them when they fall due. Methods that change the
// store take a copy from load(), edit it and hand it to save(), which replaces the cache and
// writes the file. SendNotification accepts an entry only for a channel registered before, then
// makes sure a Deliverer exists. That component calls DeliverDue about once a second, which shows
// what is due through showOnDesktop, or logs it, and keeps the rest. The environment declared here
// is passed to the notifier process.
extern char** environ;

namespace platform::sdk {

namespace {

std::string storePath()
{
    return (std::filesystem::path(Device::DataPath()) / "notifications.json").string();
}

// The store as last read or written, for the file it came from.
struct Cache {
    // Compared with storePath() on each load, so a changed data folder leads to a fresh read
    // instead of the old folder's entries.
    std::string path;
    JSONNode store;
};
Cache& cache()
{
    static Cache c;
    return c;
}

// The stand-in's own record holds a channel and a few reminders; a file far larger was not written
// by it.
constexpr std::size_t MaxStoreBytes = 1024 * 1024;

JSONNode readFile()
{
    std::string text;
    const FileRead read = ReadWholeFile(storePath(), MaxStoreBytes, text);
    if (!read.ok() && read.status != FileReadStatus::Missing)
        Log::Write("Notifications: cannot read " + storePath() + " (" + read.reason + "); starting empty");
    JSONNode store = JSONNode::Parse(text);
    if (!store.IsObject())
        store = JSONNode::NewObject();
    if (!store.Get("channels").IsArray())
        store.Set("channels", JSONNode::NewArray());
    if (!store.Get("pending").IsArray())
        store.Set("pending", JSONNode::NewArray());
    return store;
}

// Hands out a clone, so edits stay private to the caller until save(). A method that returns
// early, as SendNotification does for an unknown channel, leaves the cache as it was. The file is
// read again only when the path differs or nothing is cached.
JSONNode load()
{
    Cache& c = cache();
    if (c.path != storePath() || c.store.IsNone()) {
        c.path = storePath();
        c.store = readFile();
    }
    return c.store.Clone();
}

void save(const JSONNode& store)
{
    // Cloned again, so later changes to the caller's store do not reach the cache.
    cache() = {storePath(), store.Clone()};
    WriteWholeFile(storePath(), store.ToString());
}

// The notifier on the PATH, or empty when the desktop has none.
std::string notifier()
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    // Directories are tried in PATH order and the first executable match wins. Empty parts, as in
    // "a::b", are skipped.
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / "notify-send";
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

bool showOnDesktop(const std::string& title, const std::string& text)
{
    // A headless run starts no other program, whatever display it inherited.
    if (Device::IsHeadless())
        return false;
    const std::string program = notifier();
    if (program.empty() || !std::getenv("DISPLAY"))
        return false;
    // The texts go as separate arguments to the program itself: nothing is read by a shell.
    std::vector<std::string> args{program, "--app-name=Tambrel", "--", title, text};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Delivers what falls due while the game runs, checking once a second, as the phone's service would
// while the game sits in the background.
class Deliverer : public Behaviour {
public:
    // Keeps to one host however many notifications are sent; the static pointer is cleared in
    // OnDestroy, so a later send can make a new one.
    static void ensure()
    {
        if (host)
            return;
        GameObject* go = GameObject::Create("LocalNotifications");
        GameObject::DontDestroyOnLoad(go);
        host = go->AddComponent<Deliverer>();
    }
    void Update() override
    {
        // Unscaled time, so deliveries go on while the game is paused. The counter restarts from 0
        // and drops the excess: with frames of 0.3 seconds the check comes every 1.2 seconds.
        waited += Time::unscaledDeltaTime;
        if (waited < 1)
            return;
        waited = 0;
        LocalNotifications::DeliverDue(LocalNotifications::Now());
    }
    void OnDestroy() override
    {
        if (host == this)
            host = nullptr;
    }

private:
    static inline Deliverer* host = nullptr;
    float waited = 0;
};

} // namespace

// Rebuilds the array without entries of the same id and then appends the new one, so ids stay
// unique and a channel registered again moves to the end.
void LocalNotifications::RegisterChannel(const Channel& channel)
{
    JSONNode store = load();
    JSONNode channels = JSONNode::NewArray();
    for (const JSONNode& c : store.Get("channels").Children())
        if (c.Get("id").Value() != channel.id)
            channels.Add(c);
    JSONNode entry = JSONNode::NewObject();
    entry.Set("id", JSONNode(channel.id));
    entry.Set("name", JSONNode(channel.name));
    entry.Set("description", JSONNode(channel.description));
    entry.Set("importance", JSONNode(channel.importance));
    channels.Add(entry);
    store.Set("channels", channels);
    save(store);
}

void LocalNotifications::SendNotification(const std::string& channelId, const std::string& title,
                                          const std::string& text, double fireTime)
{
    JSONNode store = load();
    bool known = false;
    for (const JSONNode& c : store.Get("channels").Children())
        known = known || c.Get("id").Value() == channelId;
    if (!known) {
        // The phone drops a notification sent on a channel nobody registered; so does the stand-in.
        Log::Write("Notification dropped: no channel " + channelId);
        return;
    }
    JSONNode entry = JSONNode::NewObject();
    entry.Set("channel", JSONNode(channelId));
    entry.Set("title", JSONNode(title));
    entry.Set("text", JSONNode(text));
    entry.Set("fireTime", JSONNode(fireTime));
    // Nothing sets this node back into store, so the save below relies on it sharing the array
    // inside store.
    JSONNode pending = store.Get("pending");
    pending.Add(entry);
    save(store);
    Deliverer::ensure();
}

void LocalNotifications::CancelAllNotifications()
{
    JSONNode store = load();
    // With nothing pending, the file is not rewritten.
    if (store.Get("pending").Count() == 0)
        return;
    store.Set("pending", JSONNode::NewArray());
    save(store);
}

std::vector<LocalNotifications::Pending> LocalNotifications::PendingNotifications()
{
    std::vector<Pending> out;
    for (const JSONNode& p : load().Get("pending").Children())
        out.push_back({p.Get("channel").Value(), p.Get("title").Value(), p.Get("text").Value(),
                       p.Get("fireTime").AsDouble()});
    return out;
}

std::vector<LocalNotifications::Channel> LocalNotifications::Channels()
{
    std::vector<Channel> out;
    for (const JSONNode& c : load().Get("channels").Children())
        out.push_back({c.Get("id").Value(), c.Get("name").Value(), c.Get("description").Value(),
                       c.Get("importance").AsInt()});
    return out;
}

// An entry is due when its fire time is at or before now, so overdue ones come out at the next
// check. With now = 100 and fire times 90, 100 and 101, the first two are delivered, the third is
// kept and the result is 2. Entries that only reach the log count as shown too.
int LocalNotifications::DeliverDue(double now)
{
    JSONNode store = load();
    if (store.Get("pending").Count() == 0)
        return 0;
    JSONNode keep = JSONNode::NewArray();
    int shown = 0;
    for (const JSONNode& p : store.Get("pending").Children()) {
        if (p.Get("fireTime").AsDouble() > now) {
            keep.Add(p);
            continue;
        }
        const std::string title = p.Get("title").Value(), text = p.Get("text").Value();
        if (!showOnDesktop(title, text))
            Log::Write("Notification: " + title + ": " + text);
        ++shown;
    }
    // The periodic check writes the file only when something was delivered.
    if (shown > 0) {
        store.Set("pending", keep);
        save(store);
    }
    return shown;
}

double LocalNotifications::Now()
{
    using namespace std::chrono;
    // Wall-clock time rather than a steady clock, because fire times are stored in the file and
    // must keep their meaning in a later run.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace platform::sdk
