// AudioFileInfo: MPEG audio frame headers (with Xing/Info, LAME and VBRI tags), RIFF WAVE chunks
// and Ogg pages, read just far enough to know how long the sound plays.
#include "platform/audio/AudioFileInfo.h"

#include "platform/file/WholeFile.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// The bytes are widened before shifting, since a byte of 0x80 or more shifted by 24 would not fit
// a signed int. Like the little-endian readers below, it checks no bounds: the caller makes sure
// the bytes are there.
uint32_t be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t le64(const uint8_t* p)
{
    return uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32);
}

struct FrameHeader {
    int version = 0; // 1 = MPEG-1, 2 = MPEG-2, 25 = MPEG-2.5
    int layer = 0;   // 1, 2, 3
    int bitrate = 0; // bits a second
    int sampleRate = 0;
    int channels = 0;
    int samples = 0; // samples a frame
    int size = 0;    // bytes, header included
};

// Decodes the four header bytes, or returns nothing if they cannot be a frame. FF FB 90 00 gives
// MPEG-1 Layer III, 128000 bits a second, 44100 Hz and two channels, so 1152 samples in 144 *
// 128000 / 44100 = 417 bytes, rounded down.
std::optional<FrameHeader> readHeader(const uint8_t* p, size_t avail)
{
    if (avail < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int versionBits = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    const int bitrateIndex = (p[2] >> 4) & 15;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    const int mode = (p[3] >> 6) & 3;
    // Reserved values are refused here, which also keeps the table indexes below in range. Bitrate
    // index 0 means "free format", whose frame size the header alone does not tell, so such
    // streams are not recognised.
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    static const int kBitrates[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    };
    static const int kRates[3] = {44100, 48000, 32000};
    FrameHeader h;
    h.version = versionBits == 3 ? 1 : (versionBits == 2 ? 2 : 25);
    h.layer = 4 - layerBits;
    const bool mpeg1 = h.version == 1;
    h.bitrate = kBitrates[mpeg1 ? 0 : 1][h.layer - 1][bitrateIndex] * 1000;
    // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them: 44100 becomes 22050 or 11025.
    h.sampleRate = kRates[rateIndex] / (h.version == 1 ? 1 : (h.version == 2 ? 2 : 4));
    h.channels = mode == 3 ? 1 : 2;
    if (h.layer == 1) {
        h.samples = 384;
        h.size = (12 * h.bitrate / h.sampleRate + padding) * 4;
    } else if (h.layer == 2 || mpeg1) {
        h.samples = 1152;
        h.size = 144 * h.bitrate / h.sampleRate + padding;
    } else {
        // Layer III carries half as many samples a frame outside MPEG-1, hence 72 (576 / 8) in
        // place of 144 (1152 / 8).
        h.samples = 576;
        h.size = 72 * h.bitrate / h.sampleRate + padding;
    }
    if (h.size < 4)
        return std::nullopt;
    return h;
}

// Returns the offset just past the leading tags, 0 when there are none. A tag that claims more
// than the file holds gives an offset beyond the end, which findFirstFrame turns into "not found".
size_t skipId3v2(const std::vector<uint8_t>& b)
{
    size_t pos = 0;
    // Some files carry more than one tag in a row.
    while (pos + 10 <= b.size() && std::memcmp(&b[pos], "ID3", 3) == 0) {
        // The size is stored with seven bits to a byte: 00 00 02 01 is 2 * 128 + 1 = 257. It
        // leaves out the 10-byte header and the optional 10-byte footer, which flag 0x10
        // announces.
        const uint8_t* p = &b[pos];
        const size_t size = (size_t(p[6] & 0x7F) << 21) | (size_t(p[7] & 0x7F) << 14) |
                            (size_t(p[8] & 0x7F) << 7) | (p[9] & 0x7F);
        pos += 10 + size + ((p[5] & 0x10) ? 10 : 0);
    }
    return pos;
}

// A frame header counts as the start of the stream only when the next frame follows where it says.
size_t findFirstFrame(const std::vector<uint8_t>& b, size_t from)
{
    for (size_t pos = from; pos + 4 <= b.size(); ++pos) {
        auto h = readHeader(&b[pos], b.size() - pos);
        if (!h)
            continue;
        const size_t next = pos + static_cast<size_t>(h->size);
        // A frame whose successor would start beyond the data has nothing to be checked against
        // and is accepted, so a file of one frame still works.
        if (next + 4 > b.size() || readHeader(&b[next], b.size() - next))
            return pos;
    }
    return b.size();
}

} // namespace

// Tries the cheap sources first: the frame count of a Xing/Info tag, then that of a VBRI tag, and
// only then a walk over every frame. All three rely on the first frame's sample rate, and the tags
// also on its samples a frame.
std::optional<AudioFileInfo> ParseMp3Info(const std::vector<uint8_t>& b)
{
    const size_t first = findFirstFrame(b, skipId3v2(b));
    if (first >= b.size())
        return std::nullopt;
    const FrameHeader h = *readHeader(&b[first], b.size() - first);
    AudioFileInfo info;
    info.sampleRate = h.sampleRate;
    info.channels = h.channels;

    // Xing/Info sits after the side information of the first frame.
    const size_t side = h.version == 1 ? (h.channels == 1 ? 17 : 32) : (h.channels == 1 ? 9 : 17);
    const size_t xing = first + 4 + side;
    if (h.layer == 3 && xing + 8 <= b.size() &&
        (std::memcmp(&b[xing], "Xing", 4) == 0 || std::memcmp(&b[xing], "Info", 4) == 0)) {
        const uint32_t flags = be32(&b[xing + 4]);
        size_t p = xing + 8;
        // Flag 1 says the frame count is present. Without it the tag is no help, and the code goes
        // on to VBRI and the walk.
        if ((flags & 1) && p + 4 <= b.size()) {
            const int64_t frames = be32(&b[p]);
            p += 4;
            // The optional fields lie back to back, so each one present has to be stepped over to
            // reach the encoder's tag: byte count (4), seek table (100), quality (4).
            if (flags & 2)
                p += 4;
            if (flags & 4)
                p += 100;
            if (flags & 8)
                p += 4;
            int64_t samples = frames * h.samples;
            // The LAME extension tells how many samples of silence the encoder added at each end.
            if (p + 24 <= b.size() && std::memcmp(&b[p], "LAME", 4) == 0) {
                // Two 12-bit numbers share three bytes: 24 05 3C is a delay of 576 and a padding
                // of 1340. For 10000 frames of 1152 samples at 44100 Hz that leaves 11518084
                // samples, about 261.18 seconds.
                const uint8_t* d = &b[p + 21];
                const int delay = (d[0] << 4) | (d[1] >> 4);
                const int padding = ((d[1] & 0x0F) << 8) | d[2];
                // A tag that claims more silence than there are samples gives a length of zero,
                // not a negative one.
                samples = std::max<int64_t>(0, samples - delay - padding);
            }
            info.frames = frames;
            info.duration = static_cast<double>(samples) / h.sampleRate;
            info.source = AudioFileInfo::Source::XingHeader;
            return info;
        }
    }
    // Unlike Xing, VBRI sits 32 bytes after the header whatever the version and channel count.
    const size_t vbri = first + 4 + 32;
    if (vbri + 18 <= b.size() && std::memcmp(&b[vbri], "VBRI", 4) == 0) {
        info.frames = be32(&b[vbri + 14]);
        info.duration = static_cast<double>(info.frames) * h.samples / h.sampleRate;
        info.source = AudioFileInfo::Source::VbriHeader;
        return info;
    }

    // No summary header: walk the frames. A damaged stretch is skipped up to the next frame.
    int64_t samples = 0;
    size_t pos = first;
    while (pos + 4 <= b.size()) {
        // Tags at the end of the file mark the end of the audio; searching on through them could
        // take stray bytes for frames.
        if (std::memcmp(&b[pos], "TAG", 3) == 0 ||
            (pos + 8 <= b.size() && std::memcmp(&b[pos], "APETAGEX", 8) == 0))
            break;
        auto fh = readHeader(&b[pos], b.size() - pos);
        // A change of sample rate counts as damage too, because the total is divided by a single
        // rate at the end. The search resumes one byte further on, so the walk always advances.
        if (!fh || fh->sampleRate != h.sampleRate) {
            const size_t next = findFirstFrame(b, pos + 1);
            if (next >= b.size())
                break;
            pos = next;
            continue;
        }
        if (pos + static_cast<size_t>(fh->size) > b.size())
            break; // a cut-off last frame does not play
        samples += fh->samples;
        ++info.frames;
        pos += static_cast<size_t>(fh->size);
    }
    // Happens when the only frame found is itself cut off.
    if (info.frames == 0)
        return std::nullopt;
    info.duration = static_cast<double>(samples) / h.sampleRate;
    info.source = AudioFileInfo::Source::FrameCount;
    return info;
}

// Walks the chunks until "data" and divides its bytes by the byte rate from "fmt ", which
// therefore has to come first. At 176400 bytes a second, 1764000 bytes last 10 seconds.
std::optional<AudioFileInfo> ParseWavInfo(const std::vector<uint8_t>& b)
{
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    AudioFileInfo info;
    uint32_t byteRate = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint32_t size = le32(&b[pos + 4]);
        if (std::memcmp(&b[pos], "fmt ", 4) == 0 && pos + 8 + 16 <= b.size()) {
            info.channels = le16(&b[pos + 10]);
            info.sampleRate = static_cast<int>(le32(&b[pos + 12]));
            byteRate = le32(&b[pos + 16]);
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            if (byteRate == 0)
                return std::nullopt;
            // A header written before the recording ended may claim more than the file holds.
            const size_t available = std::min<size_t>(size, b.size() - (pos + 8));
            info.duration = static_cast<double>(available) / byteRate;
            info.source = AudioFileInfo::Source::WaveHeader;
            return info;
        }
        pos += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// Handles Vorbis streams only: another codec in an Ogg file fails the check of the first packet
// and gives no result.
std::optional<AudioFileInfo> ParseOggInfo(const std::vector<uint8_t>& b)
{
    if (b.size() < 27 || std::memcmp(b.data(), "OggS", 4) != 0)
        return std::nullopt;
    AudioFileInfo info;
    // The first page's packet is the Vorbis identification header.
    const size_t segments = b[26];
    // The page header is 27 bytes and a table with one byte for each segment; the packet starts
    // after both.
    const size_t packet = 27 + segments;
    if (packet + 16 > b.size() || b[packet] != 1 || std::memcmp(&b[packet + 1], "vorbis", 6) != 0)
        return std::nullopt;
    info.channels = b[packet + 11];
    info.sampleRate = static_cast<int>(le32(&b[packet + 12]));
    // Guards the division below; a stored rate too large for an int shows up here as negative.
    if (info.sampleRate <= 0)
        return std::nullopt;
    // The last page's granule position is the stream's length in samples.
    for (size_t pos = b.size() - 27 + 1; pos-- > 0;) {
        // The search runs backwards from the last place where a full 27-byte page header fits, so
        // the first match is the latest page.
        if (std::memcmp(&b[pos], "OggS", 4) == 0) {
            const uint64_t granule = le64(&b[pos + 6]);
            // All bits set means that no packet ends on this page, so it carries no position and
            // an earlier page is tried.
            if (granule == ~uint64_t(0))
                continue;
            info.duration = static_cast<double>(granule) / info.sampleRate;
            info.source = AudioFileInfo::Source::OggGranule;
            return info;
        }
    }
    return std::nullopt;
}

// The format is chosen by the leading bytes, not by the file name. MP3 has no fixed signature,
// since a tag or a frame may come first, so it takes whatever is left; an empty file ends there
// too and yields nothing.
std::optional<AudioFileInfo> ReadAudioFileInfo(const std::string& path)
{
    // Far above any song the game downloads or a player keeps; a pipe or a device is no song file.
    constexpr std::size_t MaxAudioBytes = 256 * 1024 * 1024;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, MaxAudioBytes, bytes).ok())
        return std::nullopt;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
        return ParseWavInfo(bytes);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        return ParseOggInfo(bytes);
    return ParseMp3Info(bytes);
}

} // namespace platform
