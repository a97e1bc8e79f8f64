// Sessions: what a signed-in device holds instead of the password. The game keeps the account
// record's "Pwd" and sends it back on automatic sign-in, score sends and sign-out; the services
// put a random session token there, so no password ever rests on the device or in the database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace services {

class Database;

class Sessions {
public:
    explicit Sessions(Database& db) : db_(db) {}

    // A new token for the user; only its digest is stored.
    std::string open(std::int64_t userId, const std::string& deviceId);
    // The user id when userIdText and token name a live session of that user.
    std::optional<std::int64_t> check(const std::string& userIdText, const std::string& token);
    void close(const std::string& token);

private:
    Database& db_;
};

} // namespace services
