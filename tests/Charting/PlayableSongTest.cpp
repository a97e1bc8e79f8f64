// The charter takes only what the game's music player can play: a film or another container named
// .mp3 decodes in FFmpeg but never loads for a run, so it is refused before it is charted.
#include "Charting/AudioChart.h"
#include "Charting/AudioDecoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kFixtures = std::string(TAMBREL_SOURCE_DIR) + "/tests/Charting/fixtures/";

Charting::DecodeResult decode(const std::string& path, bool onlyWhatTheGamePlays, size_t& samples)
{
    Charting::DecodeLimits limits;
    limits.onlyWhatTheGamePlays = onlyWhatTheGamePlays;
    samples = 0;
    return Charting::DecodeAudio(path, limits, [&](const float*, size_t n) { samples += n; }, {});
}

} // namespace

TEST(PlayableSong, AFilmNamedMp3IsRefusedBeforeADecodedSample)
{
    size_t samples = 0;
    const Charting::DecodeResult film = decode(kFixtures + "film-named.mp3", true, samples);
    EXPECT_FALSE(film.ok);
    EXPECT_EQ(film.errorKind, Charting::AudioChartError::NotAudio);
    EXPECT_NE(film.error.find("cannot be played"), std::string::npos) << film.error;
    EXPECT_EQ(samples, 0u);

    const Charting::AudioChartResult chart = Charting::ChartAudioFile(kFixtures + "film-named.mp3");
    EXPECT_FALSE(chart.ok);
    EXPECT_EQ(chart.errorKind, Charting::AudioChartError::NotAudio);
    EXPECT_TRUE(chart.midi.empty());

    // The same file is sound audio to FFmpeg: only the game's own rule keeps it out.
    const Charting::DecodeResult anyContainer = decode(kFixtures + "film-named.mp3", false, samples);
    EXPECT_TRUE(anyContainer.ok) << anyContainer.error;
    EXPECT_GT(samples, 0u);
}

TEST(PlayableSong, ARealMp3PassesTheCheck)
{
    size_t samples = 0;
    const Charting::DecodeResult song = decode(kFixtures + "short-song.mp3", true, samples);
    EXPECT_TRUE(song.ok) << song.error;
    EXPECT_GT(samples, 0u);
}
