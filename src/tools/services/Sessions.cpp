// Sessions: tokens stored as SHA-256 digests, with their sign-in time in seconds.
#include "tools/services/Sessions.h"

#include "tools/services/Database.h"
#include "tools/services/Json.h"
#include "tools/services/Passwords.h"

namespace services {

// With a lifetime of 3600 seconds and the clock at 10000 this gives 6400. Callers compare with a
// strict less-than, so a session created at exactly 6400 still counts.
std::int64_t Sessions::expiredBefore() const
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch() - rules_.lifetime).count();
}

// The caller gets the only plain copy of the token; the table holds just its digest.
std::string Sessions::open(std::int64_t userId, const std::string& deviceId)
{
    std::string token = randomToken();
    // The pruning below spares the new row by this digest, not by age: sign-ins within one second
    // tie on created_at. With perUser 3, two other sessions stay.
    const std::string digest = sha256Hex(token);
    db_.prepare("INSERT INTO sessions (token_hash, user_id, device_id) VALUES (?, ?, ?)")
        .bind(1, digest)
        .bind(2, userId)
        .bind(3, deviceId)
        .runLater();
    db_.prepare("DELETE FROM sessions WHERE user_id = ? AND created_at < ?")
        .bind(1, userId)
        .bind(2, expiredBefore())
        .runLater();
    // The newest go on: the one just opened and the perUser - 1 signed in last before it.
    db_.prepare(R"sql(
        DELETE FROM sessions WHERE user_id = ? AND token_hash <> ? AND token_hash NOT IN (
            SELECT token_hash FROM sessions WHERE user_id = ? AND token_hash <> ?
            ORDER BY created_at DESC, token_hash LIMIT ?)
    )sql")
        .bind(1, userId)
        .bind(2, digest)
        .bind(3, userId)
        .bind(4, digest)
        .bind(5, static_cast<std::int64_t>(rules_.perUser - 1))
        .runLater();
    return token;
}

// A token is good only together with the id of the player who opened it.
std::optional<std::int64_t> Sessions::check(const std::string& userIdText, const std::string& token)
{
    std::optional<std::int64_t> userId = parseInt(userIdText);
    if (!userId || token.empty())
        return std::nullopt;
    const std::string digest = sha256Hex(token);
    std::int64_t createdAt = 0;
    {
        // The block ends this query before close() deletes from the same table.
        Statement query = db_.prepare("SELECT user_id, created_at FROM sessions WHERE token_hash = ?");
        query.bind(1, digest);
        if (!query.step() || query.columnInt(0) != *userId)
            return std::nullopt;
        createdAt = query.columnInt(1);
    }
    // The age runs from sign-in; a successful check does not extend it.
    if (createdAt < expiredBefore()) {
        close(token);
        return std::nullopt;
    }
    return userId;
}

// A token with no stored session deletes nothing.
void Sessions::close(const std::string& token)
{
    if (token.empty())
        return;
    db_.prepare("DELETE FROM sessions WHERE token_hash = ?").bind(1, sha256Hex(token)).run();
}

} // namespace services
