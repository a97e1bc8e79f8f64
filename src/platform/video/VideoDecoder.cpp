// VideoDecoder: libavformat demuxes, libavcodec decodes, libswscale converts to RGBA, all on the
// caller's thread.
#include "platform/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <vector>

namespace platform {

// Pulls compressed packets from a file, decodes the one video stream it picked and hands out RGBA
// pictures. Open fills an Impl stage by stage and stops at the first failure, leaving a text in
// error; NextFrame then lets receive() feed the codec until a frame comes out, and converts that
// frame. The size limits stored by Open are tested again on decoded frames. Impl owns the FFmpeg
// objects, so replacing or destroying it closes the file, however far Open got.
struct VideoDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    int maxWidth = 0;
    int maxHeight = 0;
    double timeBase = 0;
    double rate = 25;
    bool draining = false;
    std::string error;

    ~Impl()
    {
        // These calls accept null pointers, so an Impl whose Open stopped early is released the
        // same way as a full one.
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    bool fail(const std::string& text)
    {
        error = text;
        return false;
    }

    // A limit of 0 or less switches off the test for that side only.
    bool tooLarge(int width, int height) const
    {
        return (maxWidth > 0 && width > maxWidth) || (maxHeight > 0 && height > maxHeight);
    }

    // The next decoded frame into `frame`; false at the end or on an error.
    bool receive()
    {
        while (true) {
            const int got = avcodec_receive_frame(codec, frame);
            if (got == 0)
                return true;
            // The plain end of the video returns false without setting error, which is how it
            // differs from a failure.
            if (got == AVERROR_EOF)
                return false;
            // EAGAIN means the codec needs more input before it can give a frame; any other code
            // here is a real failure.
            if (got != AVERROR(EAGAIN))
                return fail("decoding failed");
            // After the flush no more packets will come, so asking for input again must end the
            // loop.
            if (draining)
                return false;
            const int read = av_read_frame(format, packet);
            if (read < 0) {
                // Codecs may hold back frames for reordering. The null packet makes them release
                // these, so the loop goes on receiving until AVERROR_EOF instead of stopping with
                // the last packet read.
                draining = true;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            // Packets of other streams, such as sound, are dropped. The packet is unreferenced on
            // both paths because av_read_frame hands over a new reference each time.
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) < 0) {
                av_packet_unref(packet);
                return fail("decoding failed");
            }
            av_packet_unref(packet);
        }
    }
};

VideoDecoder::VideoDecoder() : impl(std::make_unique<Impl>()) {}

VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::string& path, int maxWidth, int maxHeight)
{
    // A fresh Impl closes the file opened before and clears its error, draining flag and frame
    // rate.
    impl = std::make_unique<Impl>();
    Impl& d = *impl;
    d.maxWidth = maxWidth;
    d.maxHeight = maxHeight;
    if (path.empty())
        return d.fail("no file");
    // A pipe would hold the demuxer (and the frame loop) until someone writes to it.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return d.fail("no regular file");
    if (avformat_open_input(&d.format, path.c_str(), nullptr, nullptr) < 0)
        return d.fail("cannot open");
    // What the container's header declares is refused before a frame is decoded; max_pixels keeps
    // the probing decoders within the same bound where the header says nothing.
    for (unsigned i = 0; i < d.format->nb_streams; ++i) {
        const AVCodecParameters* p = d.format->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && d.tooLarge(p->width, p->height))
            return d.fail("frames larger than allowed");
    }
    // Both limits are needed for a pixel bound: 1920 and 1080 give 2073600, while a single limit
    // gives 0, meaning no bound. A 2000 × 1000 frame stays under that count yet is too wide, so
    // the tooLarge tests are still needed. The cast comes first so that the product cannot
    // overflow int.
    const long long maxPixels =
        maxWidth > 0 && maxHeight > 0 ? static_cast<long long>(maxWidth) * maxHeight : 0;
    // avformat_find_stream_info expects one dictionary per stream. The dictionaries remain the
    // caller's, so they are freed before the result is looked at.
    std::vector<AVDictionary*> probeOptions(d.format->nb_streams, nullptr);
    if (maxPixels > 0)
        for (AVDictionary*& options : probeOptions)
            av_dict_set_int(&options, "max_pixels", maxPixels, 0);
    const int probed =
        avformat_find_stream_info(d.format, probeOptions.empty() ? nullptr : probeOptions.data());
    for (AVDictionary*& options : probeOptions)
        av_dict_free(&options);
    if (probed < 0)
        return d.fail("no stream info");
    const AVCodec* decoder = nullptr;
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (d.stream < 0 || !decoder)
        return d.fail("no video stream");
    AVStream* s = d.format->streams[d.stream];
    // Probing may have filled in a size that the header left out, hence the second test.
    if (d.tooLarge(s->codecpar->width, s->codecpar->height))
        return d.fail("frames larger than allowed");
    d.codec = avcodec_alloc_context3(decoder);
    if (!d.codec || avcodec_parameters_to_context(d.codec, s->codecpar) < 0)
        return d.fail("no decoder");
    // One decoding thread: the work stays on the caller's frame, and a clip this small needs no more.
    d.codec->thread_count = 1;
    if (maxPixels > 0)
        d.codec->max_pixels = maxPixels;
    // Opening the decoder can settle the size anew; a size of zero or less is refused too.
    if (avcodec_open2(d.codec, decoder, nullptr) < 0 || d.codec->width <= 0 || d.codec->height <= 0 ||
        d.tooLarge(d.codec->width, d.codec->height))
        return d.fail("decoder does not open");
    d.timeBase = av_q2d(s->time_base);
    const AVRational r = av_guess_frame_rate(d.format, s, nullptr);
    if (r.num > 0 && r.den > 0)
        d.rate = av_q2d(r);
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    return d.packet && d.frame ? true : d.fail("out of memory");
}

bool VideoDecoder::isOpen() const
{
    // The codec context exists before the decoder has opened, the frame only afterwards, so both
    // are tested.
    return impl->codec && impl->frame;
}

int VideoDecoder::width() const
{
    return impl->codec ? impl->codec->width : 0;
}

int VideoDecoder::height() const
{
    return impl->codec ? impl->codec->height : 0;
}

double VideoDecoder::frameRate() const
{
    return impl->rate;
}

const std::string& VideoDecoder::error() const
{
    return impl->error;
}

bool VideoDecoder::NextFrame(std::vector<uint8_t>& rgba, double& pts)
{
    Impl& d = *impl;
    if (!isOpen() || !d.receive())
        return false;
    const int w = d.frame->width, h = d.frame->height;
    // A stream may change its size on the way; a frame beyond the limits ends it.
    if (d.tooLarge(w, h))
        return d.fail("frames larger than allowed");
    // The context is reused until the size or pixel format changes. Source and target sizes are
    // equal, so only the pixel format is converted.
    d.scaler = sws_getCachedContext(d.scaler, w, h, static_cast<AVPixelFormat>(d.frame->format), w, h,
                                    AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!d.scaler)
        return d.fail("no pixel conversion");
    rgba.resize(static_cast<size_t>(w) * h * 4);
    uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {w * 4, 0, 0, 0};
    sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, h, planes, strides);
    const int64_t stamp = d.frame->best_effort_timestamp;
    // Stamps count in units of the stream's time base: 180000 at 1/90000 is 2 seconds. A frame
    // without a stamp gets 0.
    pts = stamp == AV_NOPTS_VALUE ? 0 : stamp * d.timeBase;
    return true;
}

} // namespace platform
