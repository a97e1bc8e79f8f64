// The cost of one frame of the house-ad fixture clip (480x270 H.264) at its native size: decode and
// conversion to RGBA, as the video player does on the main thread's frame. The budget is
// 2 ms of CPU a frame.
#include "platform/video/VideoDecoder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const char* const kClip = TAMBREL_SOURCE_DIR "/assets/fixture/house_ads/drums-clip.mp4";

void BM_DecodeFixtureFrame(benchmark::State& state)
{
    platform::VideoDecoder decoder;
    if (!decoder.Open(kClip)) {
        state.SkipWithError("the fixture clip does not open");
        return;
    }
    std::vector<uint8_t> rgba;
    double pts = 0;
    for (auto _ : state) {
        if (!decoder.NextFrame(rgba, pts)) {
            state.PauseTiming();
            decoder.Open(kClip);
            state.ResumeTiming();
            decoder.NextFrame(rgba, pts);
        }
        benchmark::DoNotOptimize(rgba.data());
    }
    state.counters["width"] = decoder.width();
    state.counters["height"] = decoder.height();
}
BENCHMARK(BM_DecodeFixtureFrame)->Unit(benchmark::kMillisecond);

} // namespace
