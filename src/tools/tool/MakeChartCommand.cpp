// make-chart: charts a player's own song file (MP3, Ogg, WAV, ...) into a chart MIDI beside it or
// in --out DIR, named after the song with .mid; the report on stdout, a progress bar on stderr.
#include "Charting/AudioChart.h"
#include "Charting/OnsetFit.h"
#include "tools/tool/Commands.h"

extern "C" {
#include <libavutil/log.h>
}

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace tool {
namespace {

namespace fs = std::filesystem;

// One line redrawn in place on a terminal; a pipe gets a line at each tenth, so logs stay short.
class ProgressBar {
public:
    explicit ProgressBar(std::string name) : name(std::move(name)), terminal(isatty(STDERR_FILENO)) {}
    void Show(float fraction)
    {
        const int percent = int(fraction * 100);
        if (percent == shown || (!terminal && percent / 10 == shown / 10 && percent < 100))
            return;
        shown = percent;
        constexpr int Width = 30;
        const int filled = percent * Width / 100;
        std::cerr << (terminal ? "\r" : "") << "charting " << name << " [" << std::string(size_t(filled), '#')
                  << std::string(size_t(Width - filled), '.') << "] " << percent << "%"
                  << (terminal ? "" : "\n") << std::flush;
    }
    void End()
    {
        if (terminal && shown >= 0)
            std::cerr << '\n';
    }

private:
    std::string name;
    bool terminal;
    int shown = -1;
};

} // namespace

int MakeChart(Options& options)
{
    std::optional<std::string> out = options.Value("--out");
    std::string song = options.Positional("SONG");
    options.Done();
    const fs::path songPath(song);
    const fs::path dir = out ? fs::path(*out) : songPath.parent_path();
    std::error_code ec;
    if (out && !fs::is_directory(dir, ec))
        throw UsageError("--out " + *out + " is not a folder");
    const fs::path chartPath = (dir.empty() ? fs::path(".") : dir) / (songPath.stem().string() + ".mid");

    // FFmpeg's own warnings about a damaged file would drown the one clear message below.
    av_log_set_level(AV_LOG_QUIET);
    ProgressBar bar(songPath.filename().string());
    Charting::AudioChartResult result = Charting::ChartAudioFile(song, [&](float f) { bar.Show(f); });
    bar.End();
    if (!result.ok)
        throw std::runtime_error(song + ": " + result.error);
    WriteFileBytes(chartPath.string(), std::vector<uint8_t>(result.midi.begin(), result.midi.end()));
    if (result.report.onsetFit < Charting::MinimumOnsetFit)
        std::cerr << "make-chart: only " << int(std::lround(result.report.onsetFit * 100))
                  << " % of the landings sit on an attack of the song (within 35 ms): the chart may not "
                     "follow its music\n";

    platform::JSONNode report = platform::JSONNode::Parse(Charting::ReportJson(result.report));
    report.Add("chart", platform::JSONNode(chartPath.string()));
    PrintJson(report);
    return 0;
}

} // namespace tool
