// Frame decoding over libavcodec, with libswscale for pictures that do not
// come out as 24-bit BGR; the libraries are loaded by the first decoder
// (movie_codec_library.h).
#include "platform/movie_decoder.h"

#include "platform/movie_codec_library.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform {

struct MovieDecoder::Codec {
    explicit Codec(const MovieCodecLibrary& library) : av(library) {}
    const MovieCodecLibrary& av;
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> input;  // the frame's bytes and the zero padding the codecs read past them
    uint32_t palette[AVPALETTE_COUNT] = {};

    ~Codec() {
        av.sws_freeContext(scaler);
        av.av_packet_free(&packet);
        av.av_frame_free(&frame);
        av.avcodec_free_context(&context);
    }
};

namespace {

AVCodecID codecOf(const MovieCodecLibrary& av, uint32_t compression) {
    if (compression == kBitmapUncompressed || compression == kBitmapBitFields) return AV_CODEC_ID_RAWVIDEO;
    const AVCodecTag* const tables[] = {av.avformat_get_riff_video_tags(), nullptr};
    return av.av_codec_get_id(tables, compression);
}

}  // namespace

std::unique_ptr<MovieDecoder> MovieDecoder::create(const BitmapFormat& format, MovieResult* result) {
    auto fail = [&](MovieResult why) {
        if (result) *result = why;
        return std::unique_ptr<MovieDecoder>();
    };
    // Without FFmpeg's libraries no format can be decoded (the loader has
    // said why on the standard error).
    const MovieCodecLibrary* library = movieCodecLibrary();
    if (!library) return fail(MovieResult::NoDecoder);
    const MovieCodecLibrary& av = *library;
    // A damaged frame is answered by keeping the last picture; the codecs'
    // own reports of it would only fill the terminal.
    static std::once_flag quiet;
    std::call_once(quiet, [&av] { av.av_log_set_level(AV_LOG_FATAL); });
    const int32_t width = format.width;
    const int32_t height = format.height < 0 ? -format.height : format.height;
    if (width <= 0 || height <= 0 || width > kMovieMaxPictureSide || height > kMovieMaxPictureSide)
        return fail(MovieResult::Unsupported);
    const AVCodecID id = codecOf(av, format.compression);
    const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : av.avcodec_find_decoder(id);
    if (!codec) return fail(MovieResult::NoDecoder);

    std::unique_ptr<MovieDecoder> d(new MovieDecoder);
    d->codec_ = std::make_unique<Codec>(av);
    Codec& c = *d->codec_;
    c.context = av.avcodec_alloc_context3(codec);
    c.frame = av.av_frame_alloc();
    c.packet = av.av_packet_alloc();
    if (!c.context || !c.frame || !c.packet) return fail(MovieResult::Unsupported);
    c.context->width = width;
    c.context->height = height;
    c.context->bits_per_coded_sample = format.bitCount;
    const bool bitmap = id == AV_CODEC_ID_RAWVIDEO;
    // Bitmaps go in untagged, so the rows come out as stored and are turned here.
    c.context->codec_tag = bitmap ? 0 : format.compression;
    // One thread: a frame comes out of the call that was given its bytes.
    c.context->thread_count = 1;
    if (!format.extra.empty()) {
        c.context->extradata =
            static_cast<uint8_t*>(av.av_mallocz(format.extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!c.context->extradata) return fail(MovieResult::Unsupported);
        std::memcpy(c.context->extradata, format.extra.data(), format.extra.size());
        c.context->extradata_size = static_cast<int>(format.extra.size());
    }
    if (av.avcodec_open2(c.context, codec, nullptr) < 0) return fail(MovieResult::Unsupported);

    d->width_ = width;
    d->height_ = height;
    d->bottomUp_ = bitmap && format.height > 0;
    // A palettised video's colours follow its header as blue, green, red,
    // unused quads; the codecs take them with the first frame.
    if (format.bitCount <= 8 && format.extra.size() >= 4) {
        const size_t count = std::min<size_t>(format.extra.size() / 4, AVPALETTE_COUNT);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* q = format.extra.data() + 4 * i;
            c.palette[i] = 0xFF000000u | (uint32_t{q[2]} << 16) | (uint32_t{q[1]} << 8) | q[0];
        }
        d->paletteSent_ = false;
    }
    if (result) *result = MovieResult::Ok;
    return d;
}

MovieDecoder::~MovieDecoder() = default;

bool MovieDecoder::decode(const uint8_t* bytes, size_t size, uint8_t* bgr) {
    if (size == 0 || size > kMovieMaxChunkBytes) return false;
    Codec& c = *codec_;
    c.input.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(c.input.data(), bytes, size);
    std::memset(c.input.data() + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    c.av.av_packet_unref(c.packet);
    c.packet->data = c.input.data();
    c.packet->size = static_cast<int>(size);
    c.packet->flags = AV_PKT_FLAG_KEY;
    if (!paletteSent_) {
        uint8_t* side = c.av.av_packet_new_side_data(c.packet, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
        if (side) std::memcpy(side, c.palette, AVPALETTE_SIZE);
        paletteSent_ = true;
    }
    const int sent = c.av.avcodec_send_packet(c.context, c.packet);
    c.av.av_packet_unref(c.packet);
    if (sent < 0) return false;
    bool pictured = false;
    // Whatever the codec has ready; the last picture is the one shown.
    while (c.av.avcodec_receive_frame(c.context, c.frame) == 0) {
        pictured = convert(bgr) || pictured;
        c.av.av_frame_unref(c.frame);
    }
    return pictured;
}

bool MovieDecoder::convert(uint8_t* bgr) {
    Codec& c = *codec_;
    const AVFrame* f = c.frame;
    if (f->width <= 0 || f->height <= 0 || !f->data[0]) return false;
    const int rowBytes = width_ * 3;
    const auto format = static_cast<AVPixelFormat>(f->format);
    if (format == AV_PIX_FMT_BGR24 && f->width == width_ && f->height == height_) {
        for (int y = 0; y < height_; ++y) {
            const int from = bottomUp_ ? height_ - 1 - y : y;
            std::memcpy(bgr + static_cast<size_t>(y) * rowBytes,
                        f->data[0] + static_cast<ptrdiff_t>(from) * f->linesize[0], rowBytes);
        }
        return true;
    }
    c.scaler = c.av.sws_getCachedContext(c.scaler, f->width, f->height, format, width_, height_,
                                         AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!c.scaler) return false;
    uint8_t* dst[4] = {bgr, nullptr, nullptr, nullptr};
    int dstStride[4] = {rowBytes, 0, 0, 0};
    if (bottomUp_) {
        // Written from the last row upwards, the picture comes out top row first.
        dst[0] = bgr + static_cast<size_t>(height_ - 1) * rowBytes;
        dstStride[0] = -rowBytes;
    }
    return c.av.sws_scale(c.scaler, f->data, f->linesize, 0, f->height, dst, dstStride) > 0;
}

}  // namespace platform
