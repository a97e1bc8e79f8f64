// AudioDecoder: one decoder for MP3, Ogg and WAV. FFmpeg is already the engine's video decoder, so
// it adds no library, and it reads every format a player is likely to drop (FLAC, M4A, Opus too).
#include "Charting/AudioDecoder.h"

#include "platform/file/GuardedFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace Charting {
namespace {

// A file whose header announces a length is taken as cut short when its audio ends this much
// earlier; encoders pad the last frame, so a few hundred milliseconds are normal.
constexpr double CutShortSeconds = 1.0;
// An encoder pads a song to whole frames, so a file of exactly the longest length announces and
// decodes a little more: that much over the limit is still the same song.
constexpr double LengthSlackSeconds = 1.0;
// A damaged stream that still yields some frames: beyond this share of bad packets it is refused.
constexpr double DamagedShare = 0.05;

struct Ffmpeg {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr; // our own reader's, when FFmpeg does not open the file itself
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    ~Ffmpeg()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io)
            av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

constexpr int IoBufferBytes = 64 * 1024;

// FFmpeg's reads and seeks through a guarded file: a read the file does not answer in time ends
// the demuxing as an error, and the file says why.
int readGuarded(void* opaque, uint8_t* into, int most)
{
    auto* file = static_cast<platform::GuardedFile*>(opaque);
    const long long got = file->Read(into, static_cast<size_t>(most));
    if (got < 0)
        return AVERROR(EIO);
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

int64_t seekGuarded(void* opaque, int64_t offset, int whence)
{
    auto* file = static_cast<platform::GuardedFile*>(opaque);
    const int64_t size = static_cast<int64_t>(file->size());
    int64_t to = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return size;
    case SEEK_SET:
        to = offset;
        break;
    case SEEK_CUR:
        to = static_cast<int64_t>(file->position()) + offset;
        break;
    case SEEK_END:
        to = size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (to < 0)
        return AVERROR(EINVAL);
    file->Seek(static_cast<uint64_t>(to));
    return to;
}

DecodeResult failed(AudioChartError kind, std::string why)
{
    DecodeResult r;
    r.errorKind = kind;
    r.error = std::move(why);
    return r;
}

const char* const NotAudio = "this is not a song file: no MP3, Ogg, WAV or other audio could be read from it";
const char* const NotPlayable =
    "this file cannot be played: only MP3, Ogg and WAV songs play, and this one is a video or another kind";

// The containers the game's music player (SDL_mixer) opens, as FFmpeg names them, with no moving
// pictures inside: a cover image (an attached picture) is part of many MP3s and plays fine.
bool playableByTheGame(const AVFormatContext* format)
{
    const std::string name = format->iformat && format->iformat->name ? format->iformat->name : "";
    if (name != "mp3" && name != "ogg" && name != "wav")
        return false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* s = format->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return false;
    }
    return true;
}

} // namespace

std::string FormatDuration(double seconds)
{
    const long total = std::lround(std::max(0.0, seconds));
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

namespace {

// Everything after the container is open: the stream, the decoder, the samples.
DecodeResult decodeOpened(Ffmpeg& f, const DecodeLimits& limits,
                          const std::function<void(const float*, size_t)>& sink,
                          const std::function<bool(double)>& keepGoing)
{
    if (avformat_find_stream_info(f.format, nullptr) < 0)
        return failed(AudioChartError::NotAudio, NotAudio);
    if (limits.onlyWhatTheGamePlays && !playableByTheGame(f.format))
        return failed(AudioChartError::NotAudio, NotPlayable);
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(f.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder)
        return failed(AudioChartError::NotAudio, NotAudio);
    AVStream* s = f.format->streams[stream];
    f.codec = avcodec_alloc_context3(decoder);
    if (!f.codec || avcodec_parameters_to_context(f.codec, s->codecpar) < 0 ||
        avcodec_open2(f.codec, decoder, nullptr) < 0 || f.codec->sample_rate <= 0)
        return failed(AudioChartError::NotAudio, NotAudio);

    DecodeResult result;
    // A length from an MP3's Xing/Info frame tells a cut file; one estimated from the bit rate and
    // the file size (an MP3 without that frame, a WAV) or read off an Ogg file's last page does not,
    // so such a file cut short charts as the shorter song it now is.
    const bool headerLength = f.format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
    if (f.format->duration > 0)
        result.announcedSeconds = double(f.format->duration) / AV_TIME_BASE;
    // A song longer than the limit is refused before a sample is decoded: a course of hours is no
    // song to play in one go, and the player learns it at once instead of after a long wait.
    if (result.announcedSeconds > limits.maxSeconds + LengthSlackSeconds)
        return failed(AudioChartError::TooLong, "the song lasts " + FormatDuration(result.announcedSeconds) +
                                                    "; songs of up to " + FormatDuration(limits.maxSeconds) +
                                                    " can be charted");

    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    AVChannelLayout in = f.codec->ch_layout;
    if (in.order == AV_CHANNEL_ORDER_UNSPEC || in.nb_channels <= 0)
        av_channel_layout_default(&in, std::max(1, f.codec->ch_layout.nb_channels));
    if (swr_alloc_set_opts2(&f.resampler, &mono, AV_SAMPLE_FMT_FLT, limits.sampleRate, &in,
                            f.codec->sample_fmt, f.codec->sample_rate, 0, nullptr) < 0 ||
        swr_init(f.resampler) < 0)
        return failed(AudioChartError::NotAudio, NotAudio);
    f.packet = av_packet_alloc();
    f.frame = av_frame_alloc();

    std::vector<float> block;
    long long produced = 0;
    const long long maxSamples = (long long)((limits.maxSeconds + LengthSlackSeconds) * limits.sampleRate);
    int packets = 0, badPackets = 0;
    bool tooLong = false;
    auto drain = [&](AVFrame* frame) {
        const int room = swr_get_out_samples(f.resampler, frame ? frame->nb_samples : 0);
        if (room <= 0)
            return;
        block.resize(size_t(room));
        uint8_t* out[] = {reinterpret_cast<uint8_t*>(block.data())};
        const int got = swr_convert(f.resampler, out, room,
                                    frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                    frame ? frame->nb_samples : 0);
        if (got > 0) {
            sink(block.data(), size_t(got));
            produced += got;
        }
    };
    auto receive = [&] {
        while (avcodec_receive_frame(f.codec, f.frame) == 0) {
            drain(f.frame);
            av_frame_unref(f.frame);
        }
    };
    const double announced = result.announcedSeconds;
    while (av_read_frame(f.format, f.packet) >= 0) {
        if (f.packet->stream_index == stream) {
            ++packets;
            if (avcodec_send_packet(f.codec, f.packet) < 0)
                ++badPackets;
            receive();
        }
        av_packet_unref(f.packet);
        const double done = double(produced) / limits.sampleRate;
        if (produced > maxSamples) {
            tooLong = true;
            break;
        }
        if (packets % 64 == 0 && keepGoing && !keepGoing(announced > 0 ? std::min(1.0, done / announced) : 0))
            return failed(AudioChartError::Cancelled, "cancelled");
    }
    if (tooLong)
        return failed(AudioChartError::TooLong, "the song lasts more than " +
                                                    FormatDuration(limits.maxSeconds) + "; songs of up to " +
                                                    FormatDuration(limits.maxSeconds) + " can be charted");
    avcodec_send_packet(f.codec, nullptr);
    receive();
    drain(nullptr);

    result.seconds = double(produced) / limits.sampleRate;
    if (produced == 0)
        return failed(AudioChartError::Damaged,
                      "no sound could be decoded from the file: it is damaged or holds no audio");
    if (packets > 0 && badPackets > DamagedShare * packets)
        return failed(AudioChartError::Damaged, "the audio data is damaged: " + std::to_string(badPackets) +
                                                    " of " + std::to_string(packets) +
                                                    " blocks cannot be decoded");
    if (headerLength && announced > 0 && result.seconds < announced - CutShortSeconds)
        return failed(AudioChartError::CutShort, "the file is cut short: its sound stops at " +
                                                     FormatDuration(result.seconds) + " of the " +
                                                     FormatDuration(announced) + " its header announces");
    if (keepGoing)
        keepGoing(1);
    result.ok = true;
    return result;
}

} // namespace

DecodeResult DecodeAudio(const std::string& path, const DecodeLimits& limits,
                         const std::function<void(const float*, size_t)>& sink,
                         const std::function<bool(double)>& keepGoing)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status))
        return failed(AudioChartError::Unreadable, path + " is a folder, not a song file");
    // A pipe or a device never ends: it is refused before a byte is read.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return failed(AudioChartError::Unreadable, path + " is no file of its own (a pipe or a device)");
    if (!std::filesystem::is_regular_file(status))
        return failed(AudioChartError::Unreadable, "the file " + path + " cannot be read");
    if (std::filesystem::file_size(path, ec) == 0)
        return failed(AudioChartError::Empty, "the file is empty (0 bytes)");

    Ffmpeg f;
    // FFmpeg reads "name:rest" as a protocol; a song file called "Live:Tokyo.mp3" is a file all the same.
    const std::string url = "file:" + path;
    if (avformat_open_input(&f.format, url.c_str(), nullptr, nullptr) < 0)
        return failed(AudioChartError::NotAudio, NotAudio);
    return decodeOpened(f, limits, sink, keepGoing);
}

DecodeResult DecodeAudio(platform::GuardedFile& file, const DecodeLimits& limits,
                         const std::function<void(const float*, size_t)>& sink,
                         const std::function<bool(double)>& keepGoing)
{
    if (file.size() == 0)
        return failed(AudioChartError::Empty, "the file is empty (0 bytes)");
    Ffmpeg f;
    auto* buffer = static_cast<unsigned char*>(av_malloc(IoBufferBytes));
    f.io = buffer ? avio_alloc_context(buffer, IoBufferBytes, 0, &file, readGuarded, nullptr, seekGuarded)
                  : nullptr;
    if (!f.io) {
        av_free(buffer);
        return failed(AudioChartError::Unreadable, "no memory to read " + file.path());
    }
    f.format = avformat_alloc_context();
    if (!f.format)
        return failed(AudioChartError::Unreadable, "no memory to read " + file.path());
    f.format->pb = f.io;
    f.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    DecodeResult result = avformat_open_input(&f.format, nullptr, nullptr, nullptr) < 0
                              ? failed(AudioChartError::NotAudio, NotAudio)
                              : decodeOpened(f, limits, sink, keepGoing);
    // Whatever FFmpeg made of a read that failed (no audio, a cut file), the file could not be read.
    if (!file.error().empty())
        return failed(AudioChartError::Unreadable, file.error());
    return result;
}

} // namespace Charting
