// ClickTrack: the ticks are short sine bursts that start at full strength on the beat's first sample
// and die away within a few milliseconds, so the ear places them exactly.
#include "menu/ClickTrack.h"

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/file/WholeFile.h"

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

// A tick is cut off after five decay times (0.03 / 0.006), when its envelope is down to e^-5,
// under one percent of its start, so the cut makes no click of its own.
constexpr double kClickSeconds = 0.03;
constexpr double kDecaySeconds = 0.006;
constexpr double kBarHz = 1760, kBeatHz = 1320;
constexpr double kLoudness = 0.8;
constexpr int kBeatsPerBar = 4;
// Beat b's tick is (b * kSpreadStride) mod kBeats steps late: neighbouring beats far apart, so the
// track never drifts one way for long.
constexpr int kSpreadStride = 7;

// Writes the low byte first whatever the machine's own byte order, as WAV wants it: 0x1234 goes
// out as 34 12.
void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Reads exactly four characters, so a shorter name must be padded, as "fmt " is with its space.
void tag(std::vector<uint8_t>& out, const char* four)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(four[i]));
}

} // namespace

std::vector<size_t> ClickTrack::ClickSamples()
{
    const auto beatSamples = static_cast<size_t>(std::lround(kPeriodSeconds * kSampleRate));
    std::vector<size_t> out;
    for (int beat = 0; beat < kBeats; ++beat) {
        // 7 and 16 share no factor, so the sixteen beats take each of the steps 0 to 15 once,
        // starting 0, 7, 14, 5. Beat 1 is 7/16 of a frame late, 7.29 ms or 322 samples, and so
        // starts on sample 26460 + 322 = 26782.
        const double late = (beat * kSpreadStride % kBeats) * kSpreadSeconds / kBeats;
        out.push_back(beat * beatSamples + static_cast<size_t>(std::lround(late * kSampleRate)));
    }
    return out;
}

std::vector<double> ClickTrack::ClickSeconds()
{
    std::vector<double> out;
    // Taken from the rounded sample positions and not from the tempo, so the times are those at
    // which the ticks really sound.
    for (size_t sample : ClickSamples())
        out.push_back(static_cast<double>(sample) / kSampleRate);
    return out;
}

std::vector<int16_t> ClickTrack::Samples()
{
    const auto beatSamples = static_cast<size_t>(std::lround(kPeriodSeconds * kSampleRate));
    const auto clickSamples = static_cast<size_t>(kClickSeconds * kSampleRate);
    const std::vector<size_t> onsets = ClickSamples();
    // Whole beats only, so the loop's seam keeps the tempo. The writes below are unchecked:
    // lateness plus tick length must stay under one beat, and now they come to about 2000 of 26460
    // samples.
    std::vector<int16_t> samples(beatSamples * kBeats, 0);
    for (int beat = 0; beat < kBeats; ++beat) {
        const double hz = beat % kBeatsPerBar == 0 ? kBarHz : kBeatHz;
        for (size_t i = 0; i < clickSamples; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // A cosine is 1 at t = 0, so the first sample is already the loudest, 0.8 * 32767 =
            // 26214; a sine would start from silence and blur the onset.
            const double v =
                kLoudness * std::exp(-t / kDecaySeconds) * std::cos(2 * std::numbers::pi * hz * t);
            samples[onsets[beat] + i] = static_cast<int16_t>(std::lround(v * 32767));
        }
    }
    return samples;
}

std::vector<uint8_t> ClickTrack::WavFile()
{
    const std::vector<int16_t> samples = Samples();
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    tag(out, "RIFF");
    // The RIFF size leaves out the tag and the size field themselves: 44 header bytes less 8.
    put32(out, 36 + dataBytes);
    tag(out, "WAVE");
    tag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kSampleRate);
    // Bytes per second, then bytes per sample frame, then bits per sample; all three follow from
    // 16-bit mono and must change together with it.
    put32(out, kSampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    tag(out, "data");
    put32(out, dataBytes);
    for (int16_t s : samples)
        put16(out, static_cast<uint16_t>(s));
    return out;
}

std::string ClickTrack::Path()
{
    return (std::filesystem::path(platform::Device::CachePath()) / "calibration-clicks.wav").string();
}

std::shared_ptr<platform::AudioClip> ClickTrack::Load()
{
    const std::string path = Path();
    const std::vector<uint8_t> wav = WavFile();
    std::vector<uint8_t> kept;
    platform::ReadWholeFile(path, wav.size(), kept);
    // The bytes are compared, not just the file's presence, so a damaged file or one made with
    // other constants is replaced.
    if (kept != wav) {
        // Written whole, so a second game starting at the same time never reads half a file.
        if (!platform::WriteWholeFile(
                path, std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size()))) {
            platform::Log::Write("ClickTrack: cannot write " + path);
            return nullptr;
        }
    }
    return platform::AudioClip::Load(path, platform::AudioClip::LoadType::Streaming);
}
