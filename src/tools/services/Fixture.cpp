// Fixture: reading the demo files.
#include "tools/services/Fixture.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace services {

namespace {

// Answers from the demo files by reading and parsing them anew on each call, so nothing is cached
// between calls. The accessors check the top-level type and fall back to an empty object, or an
// empty array for players, when a file is missing, malformed or of the wrong shape. The data state
// alone can be replaced in memory, under the mutex. Address substitution changes the parsed copy,
// not the file.
void replaceBase(Json& value, const std::string& baseUrl)
{
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        static const std::string marker = "${BASE}";
        // The search resumes behind the inserted text, so a baseUrl that itself contained the
        // marker could not loop forever.
        for (size_t at = text.find(marker); at != std::string::npos;
             at = text.find(marker, at + baseUrl.size()))
            text.replace(at, marker.size(), baseUrl);
        value = text;
    } else if (value.is_structured()) {
        // Iterating an object visits its values, so markers in keys stay as they are.
        for (auto& item : value)
            replaceBase(item, baseUrl);
    }
}

} // namespace

// Counts the changes in the fixture folder as the kernel reports them, so a request need not ask the
// file system whether a file has changed. Where the folder cannot be watched, every read asks.
class Fixture::Watch {
public:
    explicit Watch(const std::string& dir)
    {
        inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        stop_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (inotify_ < 0 || stop_ < 0 ||
            inotify_add_watch(inotify_, dir.c_str(),
                              IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                  IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF) < 0) {
            closeAll();
            return;
        }
        thread_ = std::thread([this] { run(); });
    }
    ~Watch()
    {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] ssize_t wrote = ::write(stop_, &one, sizeof one);
            thread_.join();
        }
        closeAll();
    }

    bool watching() const { return watching_.load(std::memory_order_acquire); }
    std::uint64_t changes() const { return changes_.load(std::memory_order_acquire); }

private:
    void run()
    {
        watching_.store(true, std::memory_order_release);
        alignas(inotify_event) char events[4096];
        for (;;) {
            pollfd fds[2] = {{inotify_, POLLIN, 0}, {stop_, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR)
                break;
            if (fds[1].revents)
                break;
            bool changed = false, gone = false;
            for (ssize_t got; (got = ::read(inotify_, events, sizeof events)) > 0;) {
                changed = true;
                for (ssize_t at = 0; at < got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    gone = gone || (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF));
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
            // The folder itself went away or moved: the watch sees no more of it, so from now on
            // every read asks the file system. The count moves last, after watching() says so.
            if (gone)
                watching_.store(false, std::memory_order_release);
            if (changed)
                changes_.fetch_add(1, std::memory_order_acq_rel);
            if (gone || (fds[0].revents & (POLLERR | POLLHUP)))
                break;
        }
        watching_.store(false, std::memory_order_release);
    }
    void closeAll()
    {
        if (inotify_ >= 0)
            ::close(inotify_);
        if (stop_ >= 0)
            ::close(stop_);
        inotify_ = stop_ = -1;
    }

    int inotify_ = -1;
    int stop_ = -1;
    std::atomic<bool> watching_{false};
    std::atomic<std::uint64_t> changes_{1};
    std::thread thread_;
};

namespace {
std::atomic<std::uint64_t> gFixtures{0};
}

Fixture::Fixture(std::string dir)
    : dir_(std::move(dir)), watch_(std::make_unique<Watch>(dir_)), id_(gFixtures.fetch_add(1) + 1)
{
}

Fixture::~Fixture() = default;

std::shared_ptr<const Json> Fixture::readParsed(const std::string& name) const
{
    // A file is read again only once the watch has seen a change in the folder (or, unwatched, when
    // its time or size has changed), so an edit still counts while a busy server neither reads nor
    // asks about it for every request.
    const bool watched = watch_->watching();
    const std::uint64_t change = watched ? watch_->changes() : 0;
    if (watched) {
        std::lock_guard lock(mutex_);
        if (auto found = parsed_.find(name); found != parsed_.end() && found->second.change == change)
            return found->second.value;
    }
    const std::string path = dir_ + "/" + name;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        std::lock_guard lock(mutex_);
        parsed_[name] = {Stamp{}, change, nullptr};
        return nullptr;
    }
    const Stamp stamp{info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_size};
    {
        std::lock_guard lock(mutex_);
        if (auto found = parsed_.find(name); found != parsed_.end() && found->second.stamp == stamp) {
            found->second.change = change;
            return found->second.value;
        }
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<Json> value = parseJson(text.str());
    std::shared_ptr<const Json> parsed = value ? std::make_shared<const Json>(std::move(*value)) : nullptr;
    std::lock_guard lock(mutex_);
    parsed_[name] = {stamp, change, parsed};
    return parsed;
}

std::optional<Json> Fixture::readJson(const std::string& name) const
{
    std::shared_ptr<const Json> parsed = readParsed(name);
    return parsed ? std::optional<Json>(*parsed) : std::nullopt;
}

Json Fixture::config() const
{
    std::optional<Json> config = readJson("config.json");
    return config && config->is_object() ? *config : Json::object();
}

std::shared_ptr<const Json> Fixture::dataStateValue() const
{
    {
        std::lock_guard lock(mutex_);
        if (dataStateOverride_)
            return dataStateOverride_;
    }
    std::shared_ptr<const Json> state = readParsed("data_state.json");
    if (state && state->is_object())
        return state;
    static const auto empty = std::make_shared<const Json>(Json::object());
    return empty;
}

Json Fixture::dataState() const
{
    return *dataStateValue();
}

std::shared_ptr<const std::string> Fixture::dataStateText() const
{
    // Every request asks this: while neither the folder nor the override has changed, each thread
    // answers the text it had last, touching nothing another thread writes.
    struct Kept {
        std::uint64_t fixture = 0;
        std::uint64_t change = 0, overrides = 0;
        std::shared_ptr<const std::string> text;
    };
    thread_local Kept kept;
    const bool watched = watch_->watching();
    const std::uint64_t change = watched ? watch_->changes() : 0;
    const std::uint64_t overrides = overrides_.load(std::memory_order_acquire);
    if (watched && kept.fixture == id_ && kept.change == change && kept.overrides == overrides)
        return kept.text;
    std::shared_ptr<const Json> state = dataStateValue();
    std::shared_ptr<const std::string> text;
    {
        std::lock_guard lock(mutex_);
        if (dataStateTextOf_ != state) {
            dataStateText_ = std::make_shared<const std::string>(dumpJson(*state));
            dataStateTextOf_ = state;
        }
        text = dataStateText_;
    }
    if (watched)
        kept = {id_, change, overrides, text};
    return text;
}

void Fixture::overrideDataState(std::optional<Json> state)
{
    std::lock_guard lock(mutex_);
    dataStateOverride_ = state ? std::make_shared<const Json>(std::move(*state)) : nullptr;
    overrides_.fetch_add(1, std::memory_order_acq_rel);
}

Json Fixture::adsRules() const
{
    std::optional<Json> rules = readJson("ads_rules.json");
    return rules && rules->is_object() ? *rules : Json::object();
}

Json Fixture::houseAds(const std::string& baseUrl) const
{
    std::optional<Json> inventory = readJson("house_ads.json");
    if (!inventory || !inventory->is_object())
        return Json::object();
    replaceBase(*inventory, baseUrl);
    return *inventory;
}

Json Fixture::players() const
{
    std::optional<Json> players = readJson("players.json");
    return players && players->is_array() ? *players : Json::array();
}

} // namespace services
