// SharedState: what every instance on one database shares beyond the players' data: the request
// summary (answers counted by action and status) and the admin's data-state override. Requests only
// bump counters in memory; a thread of its own writes them once a second and takes up an override
// another instance has set, so no read pays a database write.
#pragma once

#include "tools/services/Json.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace services {

class Database;
class Fixture;
struct DatabaseError;

class SharedState {
public:
    // Takes up the override in force at once, then syncs every period until destroyed.
    SharedState(Database& db, Fixture& fixture, std::chrono::milliseconds period = std::chrono::seconds(1));
    // Writes the last counts.
    ~SharedState();
    SharedState(const SharedState&) = delete;
    SharedState& operator=(const SharedState&) = delete;

    // Counts one answer: an action the services know (any other counts as "other") and its status.
    void count(std::string_view action, int status);
    // Every instance's counts, this one's written first: [{"action","status","requests","lastMs"}].
    Json summary();
    void clearSummary();

    // Sets (state) or clears (none) the data-state override of every instance: this one's at once,
    // the others' at their next sync.
    void setDataState(std::optional<Json> state);
    // Writes the counts gathered and takes up the override as the database holds it.
    void sync();

private:
    static constexpr size_t kStatuses = 600;
    using Counts = std::array<std::atomic<std::uint64_t>, kStatuses>;

    // False when the database refused the counts; they are then kept for the next try.
    bool writeCounts();
    void takeUpDataState();
    void complain(const char* what, const DatabaseError& error);
    void run();

    Database& db_;
    Fixture& fixture_;
    const std::chrono::milliseconds period_;
    std::unique_ptr<Counts[]> counts_;
    std::mutex syncMutex_; // one sync or override change at a time
    std::optional<std::string> dataStateSeen_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point lastComplaint_{};
    std::thread thread_;
};

} // namespace services
