// SharedState: the request summary's counters, their writes, and the shared data-state override.
#include "tools/services/SharedState.h"

#include "tools/services/Database.h"
#include "tools/services/Fixture.h"
#include "tools/services/LogText.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <vector>

namespace services {

namespace {

// What the summary counts by name; any other action (an unknown one, a malformed request) is
// "other", so the summary stays as bounded as this list.
constexpr std::string_view kActions[] = {"get_data_state",
                                         "get_list_songs",
                                         "get_songs_adventure",
                                         "get_top_leaderboard",
                                         "get_scores_by_music",
                                         "get_scores_by_music_adventure",
                                         "get_scores_by_music2",
                                         "insert_user",
                                         "update_jewel",
                                         "logout",
                                         "media",
                                         "ads_rules",
                                         "house_ads",
                                         "house_click",
                                         "admin",
                                         "other"};
// The last entry, "other", doubles as the fallback, so a new action must be inserted before it.
constexpr size_t kActionCount = std::size(kActions);

// The scan stops one short of the end, so every name it does not find, "other" itself included,
// gets the last index: "media" gives 10, "nonsense" gives 15.
size_t actionIndex(std::string_view action)
{
    for (size_t i = 0; i + 1 < kActionCount; ++i)
        if (kActions[i] == action)
            return i;
    return kActionCount - 1;
}

// Wall-clock time, because last_ms is compared between rows written by different instances.
std::int64_t wallMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

constexpr const char* kDataStateName = "data_state";

} // namespace

// Both kinds of message share one time stamp, so a refused count write also silences a failed
// override read for 30 s. lastComplaint_ has no lock of its own: callers hold syncMutex_, or run
// after the thread has been joined.
void SharedState::complain(const char* what, const DatabaseError& error)
{
    // A database that is down would otherwise say so every second on every instance.
    const auto at = std::chrono::steady_clock::now();
    if (at - lastComplaint_ < std::chrono::seconds(30))
        return;
    lastComplaint_ = at;
    std::fprintf(stderr, "%s: %s\n", what, printable(error.what()).c_str());
}

SharedState::SharedState(Database& db, Fixture& fixture, std::chrono::milliseconds period)
    : db_(db), fixture_(fixture), period_(period), counts_(std::make_unique<Counts[]>(kActionCount))
{
    // Runs before the thread exists, so it needs no lock. A DatabaseError here leaves the
    // constructor; with the thread already started, unwinding would destroy a joinable std::thread
    // and end the process.
    takeUpDataState();
    thread_ = std::thread([this] { run(); });
}

SharedState::~SharedState()
{
    {
        // The flag changes under the mutex run() waits with, so the change cannot fall between its
        // check of the flag and its going to sleep.
        std::lock_guard lock(wakeMutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // Joining first means no sync can still be running, which is why the last write goes without
    // syncMutex_.
    thread_.join();
    writeCounts();
}

void SharedState::count(std::string_view action, int status)
{
    // The status is an array index: 404 stays 404, while -1, 0 and 600 all land in slot 0.
    const size_t code =
        status > 0 && static_cast<size_t>(status) < kStatuses ? static_cast<size_t>(status) : 0;
    counts_[actionIndex(action)][code].fetch_add(1, std::memory_order_relaxed);
}

// Each counter is emptied with an exchange, so a request counted during the write waits for the
// next one instead of being lost. While the thread runs, callers must hold syncMutex_.
bool SharedState::writeCounts()
{
    struct Row {
        size_t action, status;
        std::uint64_t requests;
    };
    std::vector<Row> rows;
    // The plain load spares the 16 x 600 = 9600 mostly empty counters an atomic write on every
    // pass.
    for (size_t a = 0; a < kActionCount; ++a)
        for (size_t s = 0; s < kStatuses; ++s)
            if (counts_[a][s].load(std::memory_order_relaxed) != 0)
                if (std::uint64_t n = counts_[a][s].exchange(0, std::memory_order_relaxed))
                    rows.push_back({a, s, n});
    // Having nothing to write counts as success, so sync() still goes on to the override.
    if (rows.empty())
        return true;
    const std::int64_t now = wallMs();
    try {
        // Rows in one order on every instance, so two instances' writes cannot wait on each other.
        db_.write([&] {
            for (const Row& row : rows)
                db_.prepare(
                       "INSERT INTO request_summary (action, status, requests, last_ms) VALUES (?, ?, ?, ?) "
                       "ON CONFLICT (action, status) DO UPDATE SET "
                       "requests = request_summary.requests + excluded.requests, "
                       "last_ms = CASE WHEN excluded.last_ms > request_summary.last_ms "
                       "THEN excluded.last_ms ELSE request_summary.last_ms END")
                    .bind(1, kActions[row.action])
                    .bind(2, static_cast<std::int64_t>(row.status))
                    .bind(3, static_cast<std::int64_t>(row.requests))
                    .bind(4, now)
                    .run();
        });
        return true;
    } catch (const DatabaseError& error) {
        // Added back rather than stored: if 5 were taken and 2 more arrived meanwhile, the counter
        // ends at 7.
        for (const Row& row : rows)
            counts_[row.action][row.status].fetch_add(row.requests, std::memory_order_relaxed);
        complain("request summary kept for later", error);
        return false;
    }
}

Json SharedState::summary()
{
    {
        // The lock covers only the write; the query below runs without holding up a sync.
        std::lock_guard lock(syncMutex_);
        writeCounts();
    }
    return db_.read([&] {
        Json list = Json::array();
        Statement rows = db_.prepare(
            "SELECT action, status, requests, last_ms FROM request_summary ORDER BY action, status");
        while (rows.step()) {
            Json row = Json::object();
            row["action"] = rows.columnText(0);
            row["status"] = rows.columnInt(1);
            row["requests"] = rows.columnInt(2);
            row["lastMs"] = rows.columnInt(3);
            list.push_back(std::move(row));
        }
        return list;
    });
}

void SharedState::clearSummary()
{
    // Without the lock, a sync that had already emptied the counters could write its rows after
    // the DELETE and bring old counts back.
    std::lock_guard lock(syncMutex_);
    for (size_t a = 0; a < kActionCount; ++a)
        for (auto& count : counts_[a])
            count.store(0, std::memory_order_relaxed);
    db_.write([&] { db_.execFixed("DELETE FROM request_summary"); });
}

// The database goes first: if the write throws, the fixture and dataStateSeen_ keep their former
// values and still agree.
void SharedState::setDataState(std::optional<Json> state)
{
    std::lock_guard lock(syncMutex_);
    std::optional<std::string> text;
    if (state)
        text = dumpJson(*state);
    db_.write([&] {
        if (text)
            db_.prepare("INSERT INTO admin_state (name, value) VALUES (?, ?) "
                        "ON CONFLICT (name) DO UPDATE SET value = excluded.value")
                .bind(1, kDataStateName)
                .bind(2, *text)
                .run();
        else
            db_.prepare("DELETE FROM admin_state WHERE name = ?").bind(1, kDataStateName).run();
    });
    fixture_.overrideDataState(std::move(state));
    // Remembering the text makes this instance's next sync find no change and skip parsing its own
    // override again.
    dataStateSeen_ = std::move(text);
}

void SharedState::takeUpDataState()
{
    std::optional<std::string> text = db_.read([&]() -> std::optional<std::string> {
        Statement row = db_.prepare("SELECT value FROM admin_state WHERE name = ?");
        row.bind(1, kDataStateName);
        if (!row.step())
            return std::nullopt;
        return row.columnText(0);
    });
    // A missing row is nullopt, which differs from an empty text. At start-up nothing has been
    // seen yet, so a missing row leaves the fixture alone.
    if (text == dataStateSeen_)
        return;
    std::optional<Json> state;
    if (text)
        state = parseJson(*text);
    // Text that yields no JSON object clears the override. It is still remembered below, so it is
    // not parsed again at every sync.
    fixture_.overrideDataState(state && state->is_object() ? std::move(state) : std::nullopt);
    dataStateSeen_ = std::move(text);
}

void SharedState::sync()
{
    std::lock_guard lock(syncMutex_);
    // When the database has just refused the counts, the read is left to the next period.
    if (!writeCounts())
        return;
    try {
        takeUpDataState();
    } catch (const DatabaseError& error) {
        complain("data state not read", error);
    }
}

void SharedState::run()
{
    std::unique_lock lock(wakeMutex_);
    // Gives false only when the period ran out with no stop asked for; a spurious wake-up goes
    // back to waiting.
    while (!wake_.wait_for(lock, period_, [this] { return stopping_; })) {
        // Released during the sync so the destructor can set stopping_ meanwhile. The flag is
        // checked again before the next wait, so such a stop takes effect at once.
        lock.unlock();
        sync();
        lock.lock();
    }
}

} // namespace services
