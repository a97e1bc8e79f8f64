// RequestLog: what the admin endpoint shows of the last requests to index.php: a fixed ring of plain
// records, filled without building any JSON, and turned into JSON only when an operator reads it.
#pragma once

#include "tools/services/Request.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace services {

enum class KeyState : char { Valid, Wrong, Missing };

struct LoggedRequest {
    std::string_view server, method, path, action;
    KeyState apiKey = KeyState::Missing;
    // Without a valid key the query is not kept (it may be probing), only counted.
    const Fields* query = nullptr;
    const Fields* form = nullptr;
};

class RequestLog {
public:
    explicit RequestLog(size_t capacity = 500);
    ~RequestLog();

    // Keeps a bounded summary of the request (short values, at most a few dozen pairs, passwords
    // hidden), overwriting the oldest. Once the ring has been round, it allocates no memory except
    // for a sign-in's account record, whose readable fields are listed.
    void record(const LoggedRequest& request);
    // The kept requests, oldest first, as a JSON array.
    std::string toJsonText() const;
    void clear();

private:
    struct Slot;
    const size_t capacity_;
    std::unique_ptr<Slot[]> slots_;
    std::atomic<std::uint64_t> next_{1};
    std::atomic<std::uint64_t> clearedBefore_{1};
};

} // namespace services
