/*
 * Opens FFmpeg's shared objects at run time and fills a table of function pointers from them by
 * name. The table is handed out only when every library and function was found. The outcome is
 * kept, so a failed load is not tried again and later calls get the same null.
 */
#include "platform/movie_codec_library.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
#include <libswscale/version.h>
}

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace platform {

namespace {

// The shared objects of the headers' major versions.
struct MovieCodecHandles {
    void* avutil = nullptr;
    void* avcodec = nullptr;
    void* avformat = nullptr;
    void* swscale = nullptr;
};

bool openLibrary(void*& handle, const char* file, std::string& error) {
    // Kept for the rest of the process: decoders may be made again at any time.
    handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle) return true;
    const char* why = dlerror();
    error = why ? why : file;
    return false;
}

bool loadFunctions(MovieCodecLibrary& api, std::string& error) {
    MovieCodecHandles libs;
    // AV_STRINGIFY expands the macro before quoting it: major version 58 gives "libavutil.so.58".
    // The chain stops at the first failure, whose reason stays in `error`.
    if (!openLibrary(libs.avutil, "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), error) ||
        !openLibrary(libs.avcodec, "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), error) ||
        !openLibrary(libs.avformat, "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), error) ||
        !openLibrary(libs.swscale, "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR), error))
        return false;
// For the entry (sws_scale, swscale) this looks up "sws_scale" in libs.swscale and stores it in
// api.sws_scale. The return leaves loadFunctions itself.
#define ROVAN_MOVIE_CODEC_LOAD(name, library)                                    \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(libs.library, #name)); \
    if (!api.name) {                                                             \
        error = std::string("no function ") + #name + " in lib" #library;        \
        return false;                                                            \
    }
    ROVAN_MOVIE_CODEC_FUNCTIONS(ROVAN_MOVIE_CODEC_LOAD)
#undef ROVAN_MOVIE_CODEC_LOAD
    return true;
}

}  // namespace

const MovieCodecLibrary* movieCodecLibrary() {
    // Initialising a local static runs once, and other threads wait for it; `api` is static too,
    // so its address outlives the lambda.
    static const MovieCodecLibrary* const loaded = []() -> const MovieCodecLibrary* {
        static MovieCodecLibrary api;
        std::string error;
        if (loadFunctions(api, error)) return &api;
        std::fprintf(stderr, "Movies cannot be decoded: %s\n", error.c_str());
        return nullptr;
    }();
    return loaded;
}

}  // namespace platform
