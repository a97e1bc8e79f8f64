// SignInThrottle: counts failed password sign-ins per account and per address, so a flood of
// guesses gets answered without a password hash once either has failed too often in a while.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>

namespace services {

class SignInThrottle {
public:
    using Clock = std::chrono::steady_clock;

    SignInThrottle(int perAccount, int perAddress, Clock::duration window)
        : perAccount_(perAccount), perAddress_(perAddress), window_(window)
    {
    }

    // True while the account or the address has used up its failures of the current window.
    bool isBlocked(const std::string& account, const std::string& address, Clock::time_point now);
    // account may be empty (no such account): then only the address counts.
    void failed(const std::string& account, const std::string& address, Clock::time_point now);
    void succeeded(const std::string& account);

private:
    struct Count {
        int failures = 0;
        Clock::time_point since;
    };
    // Drops counts whose window has passed once a map grows large, so guessed names cannot pile up.
    void prune(std::map<std::string, Count>& counts, Clock::time_point now);
    bool over(std::map<std::string, Count>& counts, const std::string& key, int limit, Clock::time_point now);
    void add(std::map<std::string, Count>& counts, const std::string& key, Clock::time_point now);

    int perAccount_;
    int perAddress_;
    Clock::duration window_;
    std::map<std::string, Count> accounts_;
    std::map<std::string, Count> addresses_;
};

} // namespace services
