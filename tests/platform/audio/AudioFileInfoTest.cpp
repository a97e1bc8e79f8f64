// Playing times read from sound file headers: MP3s with a LAME/Xing tag, with an ID3 tag in front,
// and without any tag (frames counted), WAV, and Ogg Vorbis.
#include "platform/audio/AudioFileInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

using namespace platform;

namespace {

// The fixtures are one 2-second 440 Hz tone at 22050 Hz, mono, encoded with lame: VBR (Xing tag),
// CBR without a tag, CBR behind an ID3v2 tag; and a 44.1 kHz stereo MPEG-1 version of it (Info tag).
std::string fixture(const std::string& name)
{
    return std::string(TAMBREL_SOURCE_DIR) + "/tests/platform/audio/fixtures/" + name;
}

std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(AudioFileInfo, Mp3DurationsFromEachKindOfHeader)
{
    struct Case {
        const char* file;
        AudioFileInfo::Source source;
        int sampleRate;
        int channels;
        double tolerance; // counting frames includes the encoder's padding, a few frames at most
    };
    for (const Case& c : std::vector<Case>{
             {"tone_vbr.mp3", AudioFileInfo::Source::XingHeader, 22050, 1, 0.002},
             {"tone_stereo44.mp3", AudioFileInfo::Source::XingHeader, 44100, 2, 0.002},
             {"tone_cbr_id3.mp3", AudioFileInfo::Source::FrameCount, 22050, 1, 0.12},
             {"tone_cbr_notag.mp3", AudioFileInfo::Source::FrameCount, 22050, 1, 0.12},
         }) {
        SCOPED_TRACE(c.file);
        auto info = ReadAudioFileInfo(fixture(c.file));
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->source, c.source);
        EXPECT_EQ(info->sampleRate, c.sampleRate);
        EXPECT_EQ(info->channels, c.channels);
        EXPECT_NEAR(info->duration, 2.0, c.tolerance);
        EXPECT_GE(info->duration, 2.0 - 0.002);
    }
}

TEST(AudioFileInfo, CountedFramesFollowTheFileLength)
{
    std::vector<uint8_t> bytes = readAll(fixture("tone_cbr_notag.mp3"));
    auto whole = ParseMp3Info(bytes);
    ASSERT_TRUE(whole.has_value());
    // 32 kbit/s at 22050 Hz: 576 samples a frame; half the bytes hold half the frames.
    bytes.resize(bytes.size() / 2);
    auto half = ParseMp3Info(bytes);
    ASSERT_TRUE(half.has_value());
    EXPECT_NEAR(half->duration, whole->duration / 2, 0.05);
    EXPECT_EQ(half->frames, whole->frames / 2);
}

TEST(AudioFileInfo, ANonAudioFileHasNoDuration)
{
    const std::string text = "this is not a sound file at all, just some words";
    EXPECT_FALSE(ParseMp3Info(std::vector<uint8_t>(text.begin(), text.end())).has_value());
    EXPECT_FALSE(ParseMp3Info({}).has_value());
    EXPECT_FALSE(ReadAudioFileInfo(fixture("missing.mp3")).has_value());
    // A lone frame-sync pattern inside noise is not taken for a stream.
    std::vector<uint8_t> noise(4096, 0x00);
    noise[100] = 0xFF;
    noise[101] = 0xFB;
    noise[102] = 0x90;
    noise[103] = 0x00;
    EXPECT_FALSE(ParseMp3Info(noise).has_value());
}

TEST(AudioFileInfo, WaveDurationFromItsDataChunk)
{
    auto info = ReadAudioFileInfo(fixture("tone.wav"));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->source, AudioFileInfo::Source::WaveHeader);
    EXPECT_DOUBLE_EQ(info->duration, 2.0);
    EXPECT_EQ(info->sampleRate, 22050);
}

TEST(AudioFileInfo, OggDurationFromTheLastGranule)
{
    // Two pages: the Vorbis identification header (44100 Hz, stereo), and a last page whose
    // granule position says 132300 samples have been decoded.
    auto page = [](uint64_t granule, const std::vector<uint8_t>& packet) {
        std::vector<uint8_t> p = {'O', 'g', 'g', 'S', 0, 0};
        for (int i = 0; i < 8; ++i)
            p.push_back(static_cast<uint8_t>(granule >> (8 * i)));
        p.insert(p.end(), 12, 0); // serial, sequence, checksum
        p.push_back(1);           // one segment
        p.push_back(static_cast<uint8_t>(packet.size()));
        p.insert(p.end(), packet.begin(), packet.end());
        return p;
    };
    std::vector<uint8_t> ident = {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 2, 0x44, 0xAC, 0, 0};
    ident.resize(30, 0);
    std::vector<uint8_t> file = page(0, ident);
    const std::vector<uint8_t> last = page(132300, std::vector<uint8_t>(40, 0x55));
    file.insert(file.end(), last.begin(), last.end());
    auto info = ParseOggInfo(file);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->sampleRate, 44100);
    EXPECT_EQ(info->channels, 2);
    EXPECT_DOUBLE_EQ(info->duration, 3.0);
}
