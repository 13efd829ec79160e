// FFmpeg's libraries load with the first decoder, not with the program: a
// program that plays no movie never pays for loading them.
#include "platform/movie_codec_library.h"

#include <gtest/gtest.h>
#include <link.h>

#include <cstring>

namespace {

bool ffmpegCodecsLoaded() {
    return dl_iterate_phdr(
               [](dl_phdr_info* info, size_t, void*) {
                   return info->dlpi_name && std::strstr(info->dlpi_name, "libavcodec.so") ? 1 : 0;
               },
               nullptr) != 0;
}

// Read while the program starts, before any test can have made a decoder.
const bool ffmpegCodecsLoadedAtStart = ffmpegCodecsLoaded();

}  // namespace

TEST(MovieCodecLibrary, LoadsWithTheFirstDecoderNotWithTheProgram) {
    EXPECT_FALSE(ffmpegCodecsLoadedAtStart);
    const platform::MovieCodecLibrary* library = platform::movieCodecLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(ffmpegCodecsLoaded());
    // Loaded once: the second call gives the same functions.
    EXPECT_EQ(platform::movieCodecLibrary(), library);
}
