// SignInThrottle: growing delays per account and per network, and the account-creation buckets.
#include "tools/services/SignInThrottle.h"

#include <algorithm>

namespace services {

namespace {

constexpr size_t kPruneAt = 10000;

} // namespace

std::string addressNetwork(const std::string& address)
{
    std::string text = address;
    if (text.rfind("::ffff:", 0) == 0 && text.find('.') != std::string::npos)
        text = text.substr(7);
    if (text.find(':') == std::string::npos) {
        const size_t lastDot = text.rfind('.');
        return lastDot == std::string::npos ? text : text.substr(0, lastDot);
    }
    // IPv6: the first four groups, written out so "a::1" and "a:0::2" count together.
    std::string groups[8];
    const size_t gap = text.find("::");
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
        for (size_t i = 0; i < back; ++i)
            groups[8 - back + i] = tail[i];
    }
    std::string network;
    for (int i = 0; i < 4; ++i) {
        std::string group = groups[i].empty() ? "0" : groups[i];
        std::transform(group.begin(), group.end(), group.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        group.erase(0, std::min(group.find_first_not_of('0'), group.size() - 1));
        network += (i ? ":" : "") + group;
    }
    return network;
}

template <typename Map> void SignInThrottle::prune(Map& entries, Clock::time_point now)
{
    if (entries.size() < kPruneAt)
        return;
    for (auto it = entries.begin(); it != entries.end();) {
        const Clock::time_point last = [&] {
            if constexpr (std::is_same_v<typename Map::mapped_type, Count>)
                return it->second.last;
            else
                return it->second.at;
        }();
        it = now - last >= rules_.forgetAfter ? entries.erase(it) : std::next(it);
    }
}

bool SignInThrottle::waiting(std::map<std::string, Count>& counts, const std::string& key, int free,
                             Clock::time_point now)
{
    auto found = counts.find(key);
    if (found == counts.end())
        return false;
    if (now - found->second.last >= rules_.forgetAfter) {
        counts.erase(found);
        return false;
    }
    const int over = found->second.failures - free;
    if (over < 0)
        return false;
    // 1 s after the first failure past the free ones, then 2 s, 4 s, … up to the longest delay.
    auto delay = rules_.firstDelay * (std::int64_t{1} << std::min(over, 30));
    delay = std::min<decltype(delay)>(delay, rules_.longestDelay);
    return now - found->second.last < delay;
}

void SignInThrottle::add(std::map<std::string, Count>& counts, const std::string& key, Clock::time_point now)
{
    prune(counts, now);
    Count& count = counts[key];
    if (count.failures > 0 && now - count.last >= rules_.forgetAfter)
        count.failures = 0;
    ++count.failures;
    count.last = now;
}

bool SignInThrottle::mustWait(const std::string& account, const std::string& address, bool knownDevice,
                              Clock::time_point now)
{
    if (knownDevice)
        return false;
    return (!account.empty() && waiting(accounts_, account, rules_.freeFailuresPerAccount, now)) ||
           waiting(addresses_, addressNetwork(address), rules_.freeFailuresPerAddress, now);
}

void SignInThrottle::failed(const std::string& account, const std::string& address, Clock::time_point now)
{
    if (!account.empty())
        add(accounts_, account, now);
    add(addresses_, addressNetwork(address), now);
}

void SignInThrottle::succeeded(const std::string& account)
{
    accounts_.erase(account);
}

bool SignInThrottle::takeAccountCreation(const std::string& address, Clock::time_point now)
{
    prune(creations_, now);
    auto [found, fresh] = creations_.try_emplace(addressNetwork(address));
    Bucket& bucket = found->second;
    if (fresh) {
        bucket.left = rules_.accountsAtOnce;
    } else {
        const double refilled = std::chrono::duration<double>(now - bucket.at) /
                                std::chrono::duration<double>(rules_.accountEvery);
        bucket.left = std::min<double>(rules_.accountsAtOnce, bucket.left + refilled);
    }
    bucket.at = now;
    if (bucket.left < 1)
        return false;
    bucket.left -= 1;
    return true;
}

} // namespace services
