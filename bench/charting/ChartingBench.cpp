// Charting a 4-minute MP3 (goal: under 3 s of CPU on one core). The song is the one
// `tools/charting/make_test_songs.py DIR --long 4` renders when TAMBREL_BENCH_SONG names it;
// otherwise a 4-minute song synthesized here, encoded to MP3 with the lame program.
#include "Charting/AudioChart.h"
#include "Charting/SongSynth.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string benchSong()
{
    if (const char* given = std::getenv("TAMBREL_BENCH_SONG"))
        return given;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tambrel-bench-charting";
    std::filesystem::create_directories(dir);
    const std::string mp3 = (dir / "four-minutes.mp3").string();
    if (!std::filesystem::exists(mp3)) {
        const std::string wav = (dir / "four-minutes.wav").string();
        songsynth::Song song;
        song.bpm = 124;
        song.seconds = 240;
        song.sampleRate = 44100;
        songsynth::WriteSong(wav, song);
        const std::string encode = "lame --quiet -b 128 '" + wav + "' '" + mp3 + "'";
        if (std::system(encode.c_str()) != 0)
            return "";
        std::filesystem::remove(wav);
    }
    return mp3;
}

void BM_ChartFourMinuteMp3(benchmark::State& state)
{
    const std::string song = benchSong();
    if (song.empty()) {
        state.SkipWithError("no 4-minute MP3: set TAMBREL_BENCH_SONG or install lame");
        return;
    }
    Charting::AudioChartResult result;
    for (auto _ : state) {
        result = Charting::ChartAudioFile(song);
        benchmark::DoNotOptimize(result.midi.data());
    }
    if (!result.ok)
        state.SkipWithError(result.error.c_str());
    state.counters["song_s"] = result.report.seconds;
    state.counters["landings"] = result.report.landings;
}
BENCHMARK(BM_ChartFourMinuteMp3)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
