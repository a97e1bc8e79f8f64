// Sessions: what a signed-in device holds instead of the password. The game keeps the account
// record's "Pwd" and sends it back on automatic sign-in, score sends and sign-out; the services
// put a random session token there, so no password ever rests on the device or in the database.
// A session lasts a while from its sign-in (an automatic sign-in opens a fresh one), and a user
// holds a bounded number: the oldest go first.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace services {

class Database;

struct SessionRules {
    std::chrono::seconds lifetime = std::chrono::hours(24 * 30);
    int perUser = 10;
};

class Sessions {
public:
    Sessions(Database& db, SessionRules rules) : db_(db), rules_(rules) {}

    // A new token for the user; only its digest is stored. The user's expired sessions and those
    // beyond the cap (oldest first) end here.
    std::string open(std::int64_t userId, const std::string& deviceId);
    // The user id when userIdText and token name a live session of that user; an expired one is
    // ended on the way.
    std::optional<std::int64_t> check(const std::string& userIdText, const std::string& token);
    void close(const std::string& token);

private:
    std::int64_t expiredBefore() const;

    Database& db_;
    SessionRules rules_;
};

} // namespace services
