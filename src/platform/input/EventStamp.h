// EventStamp: how old a window event is by the display server's own stamp of it. An X server stamps
// every input event in whole milliseconds of its clock, CLOCK_MONOTONIC for a server on this machine,
// so a press keeps the moment the server saw it however late in the frame the game reads it.
#pragma once

#include <cstdint>

namespace platform {

// CLOCK_MONOTONIC, in milliseconds.
double MonotonicMs();

// The age in seconds, at `nowMs` on CLOCK_MONOTONIC, of an event stamped `serverMs` (the server's
// clock in whole milliseconds, wrapping at 2^32; the event came within that millisecond). False when
// the stamp cannot be this clock's: more than a second old or ahead of now (a server on another
// machine, or on another clock).
bool ServerStampAge(uint32_t serverMs, double nowMs, double& ageSeconds);

} // namespace platform
