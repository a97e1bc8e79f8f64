// SignInThrottle: growing delays per account and per network, and the account-creation buckets,
// in the sign_in_throttle table.
#include "tools/services/SignInThrottle.h"

#include "tools/services/Database.h"

#include <algorithm>

namespace services {

std::string addressNetwork(const std::string& address)
{
    std::string text = address;
    if (text.rfind("::ffff:", 0) == 0 && text.find('.') != std::string::npos)
        text = text.substr(7);
    // Without a colon it is IPv4 or some other name; text with no dot either is returned whole.
    if (text.find(':') == std::string::npos) {
        const size_t lastDot = text.rfind('.');
        return lastDot == std::string::npos ? text : text.substr(0, lastDot);
    }
    // IPv6: the first four groups, written out so "a::1" and "a:0::2" count together.
    std::string groups[8];
    const size_t gap = text.find("::");
    // Cuts part at its colons into out, at most max pieces, and returns how many. An empty part
    // gives none, as on the left of "::1".
    auto split = [](const std::string& part, std::string* out, size_t max) {
        size_t n = 0, start = 0;
        while (n < max && start <= part.size() && !part.empty()) {
            size_t end = part.find(':', start);
            if (end == std::string::npos)
                end = part.size();
            out[n++] = part.substr(start, end - start);
            start = end + 1;
        }
        return n;
    };
    if (gap == std::string::npos) {
        split(text, groups, 8);
    } else {
        std::string tail[8];
        split(text.substr(0, gap), groups, 8);
        const size_t back = split(text.substr(gap + 2), tail, 8);
        // What follows "::" is aligned to the end: for "a::1" the single piece goes to groups[7],
        // and the groups between stay empty.
        for (size_t i = 0; i < back; ++i)
            groups[8 - back + i] = tail[i];
    }
    std::string network;
    for (int i = 0; i < 4; ++i) {
        std::string group = groups[i].empty() ? "0" : groups[i];
        std::transform(group.begin(), group.end(), group.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        // Strips leading zeros but keeps one digit: "0db8" loses 1 character, and "0000" loses 3
        // and stays "0". For all zeros the search gives npos, which the minimum turns into size -
        // 1.
        group.erase(0, std::min(group.find_first_not_of('0'), group.size() - 1));
        network += (i ? ":" : "") + group;
    }
    return network;
}

namespace {

// Rows are pruned on one write in this many.
constexpr unsigned kPruneEvery = 256;

std::int64_t millis(SignInThrottle::Clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

SignInThrottle::Clock::time_point fromMillis(std::int64_t ms)
{
    return SignInThrottle::Clock::time_point(std::chrono::milliseconds(ms));
}

// The row of key, made when missing (tokens -1: a bucket never used), and held for the rest of the
// transaction so two instances do not both read the same count before writing it.
struct Row {
    std::int64_t failures, lastMs, tokensMilli;
};
// Call it inside a write transaction, since the row is held only as long as that lasts. The UPDATE
// changes nothing; it is there to take the row lock and return the current values in one
// statement.
Row lockRow(Database& db, const std::string& key)
{
    db.prepare("INSERT INTO sign_in_throttle (key, failures, last_ms, tokens_milli) VALUES (?, 0, 0, -1) "
               "ON CONFLICT (key) DO NOTHING")
        .bind(1, key)
        .run();
    Statement lock = db.prepare("UPDATE sign_in_throttle SET failures = failures WHERE key = ? RETURNING "
                                "failures, last_ms, tokens_milli");
    lock.bind(1, key);
    Row row{0, 0, -1};
    if (lock.step())
        row = {lock.columnInt(0), lock.columnInt(1), lock.columnInt(2)};
    lock.run();
    return row;
}

// Writes all three columns, so pass the Row that lockRow returned with only the wanted fields
// changed.
void writeRow(Database& db, const std::string& key, const Row& row)
{
    db.prepare("UPDATE sign_in_throttle SET failures = ?, last_ms = ?, tokens_milli = ? WHERE key = ?")
        .bind(1, row.failures)
        .bind(2, row.lastMs)
        .bind(3, row.tokensMilli)
        .bind(4, key)
        .run();
}

// The prefixes keep the three kinds of key apart in one table, so an account named like a network
// cannot share its count.
std::string accountKey(const std::string& account)
{
    return "account:" + account;
}

std::string networkKey(const std::string& address)
{
    return "network:" + addressNetwork(address);
}

std::string creationsKey(const std::string& address)
{
    return "creations:" + addressNetwork(address);
}

} // namespace

// Creation buckets are dropped too. With the default rules that loses nothing: 10 creations at 6
// minutes each refill in 60 minutes, which is forgetAfter. A shorter forgetAfter would hand out
// full buckets early.
void SignInThrottle::prune(Clock::time_point now)
{
    if (++writes_ % kPruneEvery != 0)
        return;
    db_.prepare("DELETE FROM sign_in_throttle WHERE last_ms < ?")
        .bind(1, millis(now - rules_.forgetAfter))
        .run();
}

// Takes no row lock and creates no row, so asking about an unknown account leaves nothing behind.
std::optional<SignInThrottle::Count> SignInThrottle::read(const std::string& key)
{
    Statement query = db_.prepare("SELECT failures, last_ms FROM sign_in_throttle WHERE key = ?");
    query.bind(1, key);
    if (!query.step())
        return std::nullopt;
    return Count{static_cast<int>(query.columnInt(0)), fromMillis(query.columnInt(1))};
}

bool SignInThrottle::waiting(const std::string& key, int free, Clock::time_point now)
{
    std::optional<Count> found = read(key);
    if (!found || found->failures == 0 || now - found->last >= rules_.forgetAfter)
        return false;
    // With 5 free, 4 failures give -1 and no wait, 5 give 0 and 1 s, 8 give 3 and 8 s; 15 would
    // give 1024 s and are held to 900 s. Limiting the shift to 30 keeps the product within 64
    // bits.
    const int over = found->failures - free;
    if (over < 0)
        return false;
    // 1 s after the first failure past the free ones, then 2 s, 4 s, … up to the longest delay.
    auto delay = rules_.firstDelay * (std::int64_t{1} << std::min(over, 30));
    delay = std::min<decltype(delay)>(delay, rules_.longestDelay);
    return now - found->last < delay;
}

void SignInThrottle::add(const std::string& key, Clock::time_point now)
{
    Row row = lockRow(db_, key);
    // A count old enough to be forgotten restarts here, so this failure becomes the first, even if
    // prune() has not yet dropped the row.
    if (row.failures > 0 && now - fromMillis(row.lastMs) >= rules_.forgetAfter)
        row.failures = 0;
    ++row.failures;
    row.lastMs = millis(now);
    writeRow(db_, key, row);
}

bool SignInThrottle::mustWait(const std::string& account, const std::string& address, bool knownDevice,
                              Clock::time_point now)
{
    // A known device skips the network's count as well as the account's.
    if (knownDevice)
        return false;
    return db_.read([&] {
        return (!account.empty() && waiting(accountKey(account), rules_.freeFailuresPerAccount, now)) ||
               waiting(networkKey(address), rules_.freeFailuresPerAddress, now);
    });
}

void SignInThrottle::failed(const std::string& account, const std::string& address, Clock::time_point now)
{
    db_.write([&] {
        prune(now);
        // Sorted keys: every transaction takes the rows in one order.
        if (!account.empty())
            add(accountKey(account), now);
        add(networkKey(address), now);
    });
}

// Only the account's row goes. The network's count stays, so signing in to one account does not
// wipe out failures against others.
void SignInThrottle::succeeded(const std::string& account)
{
    db_.write([&] {
        db_.prepare("DELETE FROM sign_in_throttle WHERE key = ?").bind(1, accountKey(account)).runLater();
    });
}

// The bucket is kept in thousandths of a creation: 10 at once is 10000, and each creation costs
// 1000.
bool SignInThrottle::takeAccountCreation(const std::string& address, Clock::time_point now)
{
    return db_.write([&] {
        prune(now);
        const std::string key = creationsKey(address);
        Row row = lockRow(db_, key);
        const std::int64_t full = std::int64_t{rules_.accountsAtOnce} * 1000;
        if (row.tokensMilli < 0) {
            row.tokensMilli = full;
        } else {
            // Time since the last call as a share of accountEvery: 3 minutes of 6 give 0.5, so 500
            // thousandths come back, never beyond full.
            const double refilled = std::chrono::duration<double>(now - fromMillis(row.lastMs)) /
                                    std::chrono::duration<double>(rules_.accountEvery);
            row.tokensMilli =
                std::min<std::int64_t>(full, row.tokensMilli + static_cast<std::int64_t>(refilled * 1000));
        }
        // Moved on even when the creation is refused, because the time up to now has just been
        // turned into tokens and would otherwise count twice.
        row.lastMs = millis(now);
        const bool allowed = row.tokensMilli >= 1000;
        if (allowed)
            row.tokensMilli -= 1000;
        writeRow(db_, key, row);
        return allowed;
    });
}

} // namespace services
