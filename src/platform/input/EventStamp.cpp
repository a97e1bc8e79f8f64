// EventStamp: the server's millisecond stamps set against this machine's monotonic clock.
#include "platform/input/EventStamp.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace platform {

namespace {

// Older than this the stamp is not taken for this clock's: a stall that long loses the tap's time to
// the frame anyway, and a foreign clock is seldom this close.
constexpr double mostAgeMs = 1000;

} // namespace

double MonotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

bool ServerStampAge(uint32_t serverMs, double nowMs, double& ageSeconds)
{
    // Both clocks modulo 2^32 ms: the difference wraps with them.
    const auto nowWrapped = static_cast<uint32_t>(static_cast<uint64_t>(std::floor(nowMs)) & 0xFFFFFFFFu);
    const auto wholeMs = static_cast<int32_t>(nowWrapped - serverMs);
    // The event came on average half a millisecond into the one it is stamped with.
    const double ageMs = wholeMs + (nowMs - std::floor(nowMs)) - 0.5;
    if (wholeMs < 0 || ageMs > mostAgeMs)
        return false;
    ageSeconds = std::max(0.0, ageMs) / 1000.0;
    return true;
}

} // namespace platform
