// LogText: how an outside value is written into the services' one-line stderr log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace services {

// The most of one value a log line shows.
inline constexpr size_t kLoggedText = 256;

// Control bytes and the backslash are escaped ("\x0A", "\\"), so no value can start a line of its
// own or pass for an escape; at most kLoggedText bytes are kept.
std::string printable(std::string_view text);

} // namespace services
