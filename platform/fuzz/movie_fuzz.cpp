// AVI files from anywhere: the index reader must stay inside the file, keep
// only chunks the file holds, and what it accepts must decode safely.
#include "platform/movie_decoder.h"
#include "platform/movie_index.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A private copy, so any read past the end is caught by the sanitizer.
    const std::vector<uint8_t> file(data, data + size);
    platform::MovieIndex index;
    if (platform::readMovieIndex(file, &index) != platform::MovieResult::Ok) {
        if (!index.frames.empty() || !index.chunks.empty()) std::abort();
        return 0;
    }
    for (const auto* list : {&index.frames, &index.chunks})
        for (const platform::MovieChunk& c : *list)
            if (c.offset + c.size > file.size() || c.size > platform::kMovieMaxChunkBytes) std::abort();
    if (index.videoStreams == 0) return 0;
    if (index.rate == 0 || index.scale == 0) std::abort();
    auto decoder = platform::MovieDecoder::create(index.video);
    if (!decoder) return 0;
    std::vector<uint8_t> picture(decoder->pictureBytes());
    for (size_t i = 0; i < index.frames.size() && i < 3; ++i) {
        const platform::MovieChunk& c = index.frames[i];
        decoder->decode(file.data() + c.offset, c.size, picture.data());
    }
    return 0;
}
