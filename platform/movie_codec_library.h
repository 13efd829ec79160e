// FFmpeg's decoding functions, loaded when the first movie is decoded.
//
// Linked into a program, FFmpeg's four libraries and the hundred others they
// need (every codec, network and crypto library FFmpeg was built with) are
// loaded and relocated at each start of every program that uses this layer,
// though only the movie screens decode: over half the start-up time of a
// small program. Loaded here on first use, they cost only the programs that
// play a movie. The libraries are the ones whose headers the code was
// compiled with (same major versions), so the types and fields the headers
// describe are the loaded libraries' own.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace platform {

// Each entry: the function's name and the library that has it.
#define ROVAN_MOVIE_CODEC_FUNCTIONS(X)        \
    X(av_log_set_level, avutil)               \
    X(av_mallocz, avutil)                     \
    X(av_frame_alloc, avutil)                 \
    X(av_frame_free, avutil)                  \
    X(av_frame_unref, avutil)                 \
    X(avcodec_find_decoder, avcodec)          \
    X(avcodec_alloc_context3, avcodec)        \
    X(avcodec_free_context, avcodec)          \
    X(avcodec_open2, avcodec)                 \
    X(avcodec_send_packet, avcodec)           \
    X(avcodec_receive_frame, avcodec)         \
    X(av_packet_alloc, avcodec)               \
    X(av_packet_free, avcodec)                \
    X(av_packet_unref, avcodec)               \
    X(av_packet_new_side_data, avcodec)       \
    X(avformat_get_riff_video_tags, avformat) \
    X(av_codec_get_id, avformat)              \
    X(sws_getCachedContext, swscale)          \
    X(sws_scale, swscale)                     \
    X(sws_freeContext, swscale)

struct MovieCodecLibrary {
#define ROVAN_MOVIE_CODEC_POINTER(name, library) decltype(&::name) name = nullptr;
    ROVAN_MOVIE_CODEC_FUNCTIONS(ROVAN_MOVIE_CODEC_POINTER)
#undef ROVAN_MOVIE_CODEC_POINTER
};

// The functions, loaded at the first call (from any thread); null when a
// library or a function cannot be loaded, which the first call reports on
// the standard error.
const MovieCodecLibrary* movieCodecLibrary();

}  // namespace platform
