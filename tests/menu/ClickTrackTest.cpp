// The calibration's click track: a WAV file the game writes itself, a whole number of beats long at
// 100 BPM, each tick loud from its first sample a little after its beat, and silent between.
#include "menu/ClickTrack.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioFileInfo.h"
#include "platform/device/Device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

TEST(ClickTrack, TicksStartAfterEveryBeatAtEveryPointOfAFrameAndTheGapsAreSilent)
{
    const std::vector<int16_t> samples = ClickTrack::Samples();
    const size_t beat =
        static_cast<size_t>(std::lround(ClickTrack::kPeriodSeconds * ClickTrack::kSampleRate));
    ASSERT_EQ(samples.size(), beat * ClickTrack::kBeats);
    const std::vector<size_t> onsets = ClickTrack::ClickSamples();
    const std::vector<double> seconds = ClickTrack::ClickSeconds();
    ASSERT_EQ(onsets.size(), static_cast<size_t>(ClickTrack::kBeats));
    ASSERT_EQ(seconds.size(), onsets.size());
    std::vector<double> lateness; // each tick after its beat, in shares of the spread
    for (int k = 0; k < ClickTrack::kBeats; ++k) {
        const size_t onset = onsets[k];
        EXPECT_NEAR(seconds[k], static_cast<double>(onset) / ClickTrack::kSampleRate, 1e-12);
        EXPECT_GT(samples[onset], 20000) << "beat " << k; // full strength at once
        if (onset > 0) {
            EXPECT_EQ(samples[onset - 1], 0) << "beat " << k;
        }
        int loudestGap = 0;
        for (size_t i = onset + beat / 10; i < (k + 1) * beat; ++i)
            loudestGap = std::max(loudestGap, std::abs(static_cast<int>(samples[i])));
        EXPECT_EQ(loudestGap, 0) << "beat " << k;
        lateness.push_back((seconds[k] - k * ClickTrack::kPeriodSeconds) / ClickTrack::kSpreadSeconds);
    }
    // One tick at each of kBeats even points of a frame, to the sample; neighbours far apart.
    std::vector<double> sorted = lateness;
    std::sort(sorted.begin(), sorted.end());
    const double sample = 1.0 / ClickTrack::kSampleRate / ClickTrack::kSpreadSeconds;
    for (int k = 0; k < ClickTrack::kBeats; ++k)
        EXPECT_NEAR(sorted[k], static_cast<double>(k) / ClickTrack::kBeats, sample) << k;
    for (int k = 1; k < ClickTrack::kBeats; ++k)
        EXPECT_GT(std::abs(lateness[k] - lateness[k - 1]), 0.25) << k;
}

TEST(ClickTrack, TheFileIsAWaveTheGameCanPlayAndIsWrittenOnce)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto cache =
        std::filesystem::temp_directory_path() / ("tambrel-clicks-" + std::to_string(getpid()));
    std::filesystem::remove_all(cache);
    platform::Device::SetCachePath(cache.string());

    const auto info = platform::ParseWavInfo(ClickTrack::WavFile());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->sampleRate, ClickTrack::kSampleRate);
    EXPECT_EQ(info->channels, 1);
    EXPECT_NEAR(info->duration, ClickTrack::kBeats * ClickTrack::kPeriodSeconds, 1e-9);

    auto clip = ClickTrack::Load();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->loadType, platform::AudioClip::LoadType::Streaming);
    EXPECT_NEAR(clip->length, 9.6, 1e-9);
    const auto written = std::filesystem::last_write_time(ClickTrack::Path());
    ASSERT_NE(ClickTrack::Load(), nullptr);
    // An unchanged write time shows that the second load used the file already there.
    EXPECT_EQ(std::filesystem::last_write_time(ClickTrack::Path()), written);

    // A damaged copy is written anew.
    std::filesystem::resize_file(ClickTrack::Path(), 100);
    ASSERT_NE(ClickTrack::Load(), nullptr);
    EXPECT_EQ(std::filesystem::file_size(ClickTrack::Path()), ClickTrack::WavFile().size());

    platform::Device::SetCachePath("");
    std::filesystem::remove_all(cache);
}
