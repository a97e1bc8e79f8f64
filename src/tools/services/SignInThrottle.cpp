// SignInThrottle: fixed windows of failures, one per account and one per address.
#include "tools/services/SignInThrottle.h"

namespace services {

namespace {

constexpr size_t kPruneAt = 10000;

} // namespace

bool SignInThrottle::over(std::map<std::string, Count>& counts, const std::string& key, int limit,
                          Clock::time_point now)
{
    auto found = counts.find(key);
    if (found == counts.end())
        return false;
    // The window runs from its first failure and later ones do not extend it; an age of exactly
    // window_ already counts as expired.
    if (now - found->second.since >= window_) {
        counts.erase(found);
        return false;
    }
    // With a limit of 5, the fifth recorded failure is the one that starts blocking.
    return found->second.failures >= limit;
}

void SignInThrottle::add(std::map<std::string, Count>& counts, const std::string& key, Clock::time_point now)
{
    // Must come before the reference below is taken, since pruning could erase the entry it points
    // to.
    prune(counts, now);
    Count& count = counts[key];
    // A new entry has no failures and an unset start time, so its window is started here.
    if (count.failures == 0 || now - count.since >= window_)
        count = {0, now};
    ++count.failures;
}

void SignInThrottle::prune(std::map<std::string, Count>& counts, Clock::time_point now)
{
    if (counts.size() < kPruneAt)
        return;
    for (auto it = counts.begin(); it != counts.end();)
        it = now - it->second.since >= window_ ? counts.erase(it) : std::next(it);
}

bool SignInThrottle::isBlocked(const std::string& account, const std::string& address, Clock::time_point now)
{
    return (!account.empty() && over(accounts_, account, perAccount_, now)) ||
           over(addresses_, address, perAddress_, now);
}

void SignInThrottle::failed(const std::string& account, const std::string& address, Clock::time_point now)
{
    if (!account.empty())
        add(accounts_, account, now);
    add(addresses_, address, now);
}

void SignInThrottle::succeeded(const std::string& account)
{
    // The address keeps its failures, so signing in to one account does not clear guesses made at
    // others.
    accounts_.erase(account);
}

} // namespace services
