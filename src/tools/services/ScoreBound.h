// ScoreBound: the most one run of a song can score, worked out from its chart by the game's
// scoring rules, so a score beyond it is known to be forged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace services {

// The bound for a song whose chart cannot be read (an address elsewhere, a missing file): what the
// rules give the longest song the game charts (20 minutes, a landing every 0.3 s, holds all along).
inline constexpr std::int64_t kMaxScoreUnknownChart = 150'000'000;

// Landings score 1, 2, 3, … while they stay on the beat, so L landings give at most L(L+1)/2; a
// hold adds 1 + 2 + … + n for its n ticks of 0.1 s, and all holds together hold no longer than the
// chart lasts. None when the bytes are no chart.
std::optional<std::int64_t> maxRunScore(std::span<const std::uint8_t> midi);

} // namespace services
