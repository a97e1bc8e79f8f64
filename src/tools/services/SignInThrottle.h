// SignInThrottle: how often a password may be tried and an account made. Failed sign-ins are
// counted per account and per address; past a few free failures each next try waits a delay that
// doubles with every failure (up to a cap), and a try within it is refused without a password
// hash. The owner is never locked out: a sign-in from a device the account already knows skips
// the delays, and elsewhere the wait is seconds to minutes, not for ever. Addresses count by
// their network (IPv4 /24, IPv6 /64), so changing the last part of one gains nothing. New accounts
// are limited per network the same way, as a bucket of creations that fills again with time. The
// counts are kept in the database that every instance shares.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace services {

struct ThrottleRules {
    int freeFailuresPerAccount = 5;
    int freeFailuresPerAddress = 20;
    std::chrono::milliseconds firstDelay{1000};
    std::chrono::milliseconds longestDelay{15 * 60 * 1000};
    // Counts with no failure for this long are forgotten.
    std::chrono::milliseconds forgetAfter{60 * 60 * 1000};
    // New accounts one network may make at once, and how fast that allowance comes back.
    int accountsAtOnce = 10;
    std::chrono::milliseconds accountEvery{6 * 60 * 1000};
};

// The part of an address that counts: "a.b.c" of IPv4 (also IPv4-mapped IPv6), the first four
// groups of IPv6, anything else as it stands.
std::string addressNetwork(const std::string& address);

class Database;

// The counts live in the database, so every instance on it refuses alike.
class SignInThrottle {
public:
    // Wall-clock time: instances on other machines share the counts.
    using Clock = std::chrono::system_clock;

    SignInThrottle(Database& db, ThrottleRules rules) : db_(db), rules_(rules) {}

    // True while a try must wait: the account's delay (unless knownDevice) or the address's.
    // account may be empty (no such account): then only the address counts.
    bool mustWait(const std::string& account, const std::string& address, bool knownDevice,
                  Clock::time_point now);
    void failed(const std::string& account, const std::string& address, Clock::time_point now);
    void succeeded(const std::string& account);

    // Takes one account creation from the address's allowance; false when none is left.
    bool takeAccountCreation(const std::string& address, Clock::time_point now);

private:
    struct Count {
        int failures = 0;
        Clock::time_point last;
    };
    std::optional<Count> read(const std::string& key);
    bool waiting(const std::string& key, int free, Clock::time_point now);
    void add(const std::string& key, Clock::time_point now);
    // Drops, now and then, what has been forgotten, so guessed names cannot pile up.
    void prune(Clock::time_point now);

    Database& db_;
    ThrottleRules rules_;
    std::atomic<unsigned> writes_{0};
};

} // namespace services
