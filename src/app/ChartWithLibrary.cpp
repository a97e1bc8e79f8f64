// ChartWithLibrary: the worker's charter in the shipped game, the charting library's ChartAudioFile,
// with its reason for a failure turned into the language key the song row shows.
#include "app/ChartWorker.h"

#include "Charting/AudioChart.h"

#include <string_view>

namespace {

// The library explains a failure in a sentence for the log; the row says it in the player's language.
std::string errorKeyOf(const std::string& error)
{
    struct Rule {
        std::string_view words;
        const char* key;
    };
    static constexpr Rule rules[] = {
        {"is empty", "mysong_error_empty"},
        {"not a song file", "mysong_error_not_audio"},
        {"no sound could be decoded", "mysong_error_not_audio"},
        {"cut short", "mysong_error_truncated"},
        {"damaged", "mysong_error_truncated"},
        {"songs of up to", "mysong_error_too_long"},
        {"no steady beat", "mysong_error_no_beat"},
        {"too short", "mysong_error_too_short"},
        {"cannot be read", "mysong_error_unreadable"},
    };
    for (const Rule& rule : rules)
        if (error.find(rule.words) != std::string::npos)
            return rule.key;
    return "mysong_error";
}

} // namespace

ChartWorker::ChartResult ChartWorker::ChartWithLibrary(const std::string& path,
                                                       const std::function<void(float)>& progress,
                                                       const std::atomic<bool>& cancel)
{
    Charting::AudioChartResult chart = Charting::ChartAudioFile(path, progress, &cancel);
    ChartResult result;
    if (chart.ok) {
        result.midi.assign(chart.midi.begin(), chart.midi.end());
        return result;
    }
    result.cancelled = chart.error == "cancelled" || cancel;
    result.errorKey = errorKeyOf(chart.error);
    result.detail = chart.error;
    return result;
}
