// qm-beats: the QM DSP library's beat tracker as its bar-and-beat plugin runs it (complex-domain
// onsets in 512-sample steps of 1024-sample frames at 44.1 kHz, the first two values dropped, then
// the tempo and dynamic-programming beat trackers at their defaults), printing one beat time in
// seconds a line. The yardstick make-chart is timed against, and one of the two trackers whose
// agreement checks the beat times of the real-song set (tools/charting/real_songs.py).
#include "Charting/AudioDecoder.h"

#include <qm-dsp/dsp/onsets/DetectionFunction.h>
#include <qm-dsp/dsp/tempotracking/TempoTrackV2.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qm-beats SONG\n");
        return 2;
    }
    constexpr unsigned Step = 512, Frame = 1024;
    Charting::DecodeLimits limits;
    limits.sampleRate = 44100;
    limits.onlyWhatTheGamePlays = false; // the yardstick's recordings come in any container
    DFConfig config{};
    config.stepSize = Step;
    config.frameLength = Frame;
    config.DFType = DF_COMPLEXSD;
    config.dbRise = 3;
    config.adaptiveWhitening = false;
    config.whiteningRelaxCoeff = -1;
    config.whiteningFloor = -1;
    DetectionFunction detect(config);
    std::vector<double> frame(Frame, 0.0), cue;
    size_t filled = 0;
    const Charting::DecodeResult decoded = Charting::DecodeAudio(
        argv[1], limits,
        [&](const float* samples, size_t count) {
            for (size_t i = 0; i < count; ++i) {
                frame[filled++] = samples[i];
                if (filled == Frame) {
                    cue.push_back(detect.processTimeDomain(frame.data()));
                    std::copy(frame.begin() + Step, frame.end(), frame.begin());
                    filled = Frame - Step;
                }
            }
        },
        [](double) { return true; });
    if (!decoded.ok) {
        std::fprintf(stderr, "%s: %s\n", argv[1], decoded.error.c_str());
        return 1;
    }
    while (!cue.empty() && cue.back() <= 0)
        cue.pop_back();
    if (cue.size() <= 2)
        return 0;
    std::vector<double> df(cue.begin() + 2, cue.end()), period(df.size(), 0.0), tempi, beats;
    TempoTrackV2 tracker(float(limits.sampleRate), Step);
    tracker.calculateBeatPeriod(df, period, tempi, 120.0, false);
    tracker.calculateBeats(df, period, beats, 0.9, 4.0);
    for (double b : beats)
        std::printf("%.4f\n", b * Step / limits.sampleRate);
    return 0;
}
