// chart-fit: how the landings of a chart MIDI sit on the attacks of its audio, so a chart that
// plays but does not follow its music (a wrong tempo, the off-beat) is caught. check-chart --audio
// runs it and adds what it finds to its own report.
#include "Charting/ChartMidi.h"
#include "Charting/OnsetFit.h"
#include "Library/MidiParser.h"
#include "tools/tool/Commands.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cmath>
#include <stdexcept>

namespace tool {

int ChartFit(Options& options)
{
    const bool encrypted = options.Flag("--encrypted");
    std::optional<std::string> audio = options.Value("--audio");
    std::string path = options.Positional("FILE");
    options.Done();
    if (!audio)
        throw UsageError("pass the chart's song with --audio SONG");
    const std::vector<uint8_t> midi = ReadMidiBytes(path, encrypted);
    Library::MidiParser chart(midi);
    // Landings as the course builder reads them: every beat after the first that holds the landing key.
    std::vector<double> landings;
    for (size_t i = 1; i < chart.Beats.size(); ++i)
        for (const Library::Note& note : chart.Beats[i].Notes)
            if (note.Number == Charting::LandingKey) {
                landings.push_back(chart.Beats[i].CurrentTime / 1000);
                break;
            }
    av_log_set_level(AV_LOG_QUIET);
    const Charting::AudioFitResult result = Charting::MeasureAudioFit(*audio, landings);
    if (!result.ok)
        throw std::runtime_error(*audio + ": " + result.error);
    platform::JSONNode out = platform::JSONNode::NewObject();
    out.Add("LandingsMeasured", platform::JSONNode(result.fit.landings));
    out.Add("OnsetFit", platform::JSONNode(std::round(result.fit.share * 1000) / 1000));
    out.Add("MedianAttackDistanceMs", platform::JSONNode(std::round(result.fit.medianMs * 10) / 10));
    out.Add("FollowsTheMusic", platform::JSONNode(result.fit.share >= Charting::MinimumOnsetFit));
    PrintJson(out);
    return 0;
}

} // namespace tool
