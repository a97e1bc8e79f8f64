// Sessions: tokens stored as SHA-256 digests.
#include "tools/services/Sessions.h"

#include "tools/services/Database.h"
#include "tools/services/Json.h"
#include "tools/services/Passwords.h"

namespace services {

std::string Sessions::open(std::int64_t userId, const std::string& deviceId)
{
    // The caller gets the only plain copy of the token; since the row holds just its digest, a
    // lost token cannot be read back.
    std::string token = randomToken();
    db_.prepare("INSERT INTO sessions (token_hash, user_id, device_id) VALUES (?, ?, ?)")
        .bind(1, sha256Hex(token))
        .bind(2, userId)
        .bind(3, deviceId)
        .run();
    return token;
}

std::optional<std::int64_t> Sessions::check(const std::string& userIdText, const std::string& token)
{
    std::optional<std::int64_t> userId = parseInt(userIdText);
    if (!userId || token.empty())
        return std::nullopt;
    Statement query = db_.prepare("SELECT user_id FROM sessions WHERE token_hash = ?");
    query.bind(1, sha256Hex(token));
    // The row is found by digest alone, so its owner must still be compared: user 7's token sent
    // with id 8 gives nullopt.
    if (!query.step() || query.columnInt(0) != *userId)
        return std::nullopt;
    return userId;
}

void Sessions::close(const std::string& token)
{
    if (token.empty())
        return;
    // Ends this one session; the user's others stay, and an unknown token deletes nothing.
    db_.prepare("DELETE FROM sessions WHERE token_hash = ?").bind(1, sha256Hex(token)).run();
}

} // namespace services
