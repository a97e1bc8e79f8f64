// ScoreBound: landings and length of a chart, read with the game's own chart builder.
#include "tools/services/ScoreBound.h"

#include "Library/MidiParser.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace services {

namespace {

constexpr int kLandingKey = 45;
constexpr double kHoldTickMs = 100;
constexpr double kLongestChartMs = 20 * 60 * 1000;

std::int64_t triangle(std::int64_t n)
{
    return n * (n + 1) / 2;
}

} // namespace

std::optional<std::int64_t> maxRunScore(std::span<const std::uint8_t> midi)
{
    std::optional<Library::MidiParser> parser;
    try {
        parser.emplace(midi);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const Library::BeatList& beats = parser->Beats;
    if (beats.empty())
        return std::nullopt;
    // The first beat is a landing of its own, as the course lays it.
    std::int64_t landings = 1;
    double lastMs = 0;
    for (size_t i = 0; i < beats.size(); ++i) {
        lastMs = std::max(lastMs, beats[i].CurrentTime);
        if (i == 0)
            continue;
        for (const Library::Note& note : beats[i].Notes)
            if (note.Number == kLandingKey) {
                ++landings;
                break;
            }
    }
    // One tick a frame at most: a tick more per hold than its length gives, and a few spare. No
    // chart the game plays lasts longer than the unknown chart's bound allows.
    lastMs = std::min(lastMs, kLongestChartMs);
    landings = std::min<std::int64_t>(landings, 1'000'000);
    const std::int64_t ticks = static_cast<std::int64_t>(std::ceil(lastMs / kHoldTickMs)) + landings + 10;
    return std::min(triangle(landings) + triangle(ticks), kMaxScoreUnknownChart);
}

} // namespace services
