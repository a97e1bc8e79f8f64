// ChartWithLibrary: the worker's charter in the shipped game, the charting library's ChartAudioFile
// over the song read under a deadline, with its reason for a failure turned into the language key
// the song row shows.
#include "app/mysongs/ChartWorker.h"

#include "Charting/AudioChart.h"
#include "platform/file/GuardedFile.h"

namespace {

// The library explains a failure in a sentence for the log and names its kind; the row says it in the
// player's language.
std::string errorKeyOf(Charting::AudioChartError kind)
{
    using Charting::AudioChartError;
    switch (kind) {
    case AudioChartError::Unreadable:
        return "mysong_error_unreadable";
    case AudioChartError::Empty:
        return "mysong_error_empty";
    case AudioChartError::NotAudio:
        return "mysong_error_not_audio";
    case AudioChartError::Damaged:
    case AudioChartError::CutShort:
        return "mysong_error_truncated";
    case AudioChartError::TooLong:
        return "mysong_error_too_long";
    case AudioChartError::TooShort:
        return "mysong_error_too_short";
    case AudioChartError::NoSteadyBeat:
        return "mysong_error_no_beat";
    case AudioChartError::None:
    case AudioChartError::Cancelled:
        break;
    }
    return "mysong_error";
}

} // namespace

ChartWorker::Charter ChartWorker::LibraryCharter(std::chrono::milliseconds readDeadline)
{
    return [readDeadline](const std::string& path, const std::function<void(float)>& progress,
                          const std::atomic<bool>& cancel) {
        ChartResult result;
        std::string why;
        std::unique_ptr<platform::GuardedFile> file =
            platform::GuardedFile::Open(path, readDeadline, why, platform::FileCalls::System(), &cancel);
        if (!file) {
            result.errorKey = "mysong_error_unreadable";
            result.detail = why;
            return result;
        }
        Charting::AudioChartResult chart = Charting::ChartAudioFile(*file, progress, &cancel);
        if (chart.ok) {
            result.midi.assign(chart.midi.begin(), chart.midi.end());
            result.onsetFit = chart.report.onsetFit;
            return result;
        }
        result.cancelled = chart.errorKind == Charting::AudioChartError::Cancelled || cancel;
        result.errorKey = errorKeyOf(chart.errorKind);
        result.detail = chart.error;
        return result;
    };
}
