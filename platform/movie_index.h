// The index of an AVI file: its streams, the video's rate and picture
// format, the sound's format, and where every video frame and every sound
// chunk lies in the file. Read from the file's bytes whatever its name's
// extension (the game's clips are AVI files named ".bne").
//
// Everything is checked against the bytes that are there before it is kept:
// a header, list or index that runs past its container, a picture larger
// than any screen, a stream without a rate, or an index entry that points
// past the file's end or claims more than any frame can hold refuses the
// file. A file without an index is accepted with no frames and no chunks
// (it plays as already ended).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/file_mapping.h"

namespace platform {

// Where one frame's or one sound chunk's bytes lie (after the chunk header).
struct MovieChunk {
    uint64_t offset = 0;
    uint32_t size = 0;
};

// A video stream's picture format: the file's bitmap header and the bytes
// that follow it in the format chunk (a palette, or data for the codec).
struct BitmapFormat {
    int32_t width = 0;
    int32_t height = 0;  // positive: uncompressed rows are stored bottom row first
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;  // 0 uncompressed, 3 bit fields, else the codec's four-character code
    uint32_t imageSize = 0;
    uint32_t coloursUsed = 0;
    std::vector<uint8_t> extra;
};
constexpr uint32_t kBitmapUncompressed = 0;
constexpr uint32_t kBitmapBitFields = 3;

struct MovieIndex {
    int videoStreams = 0;
    int audioStreams = 0;
    // Of the first video stream: its flag word, rate and scale (frames per
    // second = rate / scale), picture format and frames in file order.
    uint32_t videoFlags = 0;
    uint32_t rate = 0;
    uint32_t scale = 0;
    BitmapFormat video;
    std::vector<MovieChunk> frames;
    // Of the first sound stream: its format as the file gives it (any format
    // tag) and its chunks in file order.
    WaveFormat audio;
    std::vector<MovieChunk> chunks;
    // The largest frame and chunk, for buffers.
    uint32_t largestFrame = 0;
    uint32_t largestChunk = 0;

    static constexpr uint32_t kVideoHasPalette = 0x10000;
    bool hasPalette() const { return (videoFlags & kVideoHasPalette) != 0; }
};

// The limits of what a file may claim. Any real video stays far below them;
// a header past them is lying.
constexpr int32_t kMovieMaxPictureSide = 4096;
constexpr uint32_t kMovieMaxChunkBytes = 64u << 20;

enum class MovieResult {
    Ok,
    CannotOpen,   // the file cannot be opened or read
    NotAvi,       // not a RIFF "AVI " file
    Damaged,      // a size, count, offset or figure that the file cannot hold
    NoDecoder,    // no decoder knows the video's format
    Unsupported,  // the decoder refuses the format
};

// Reads the index from the whole file's bytes.
MovieResult readMovieIndex(std::span<const uint8_t> file, MovieIndex* index);

// An AVI file mapped into memory with its index: the frames and chunks are
// read straight from the mapping, which any thread may do.
class MovieFile {
public:
    MovieResult open(const std::string& path);
    void close();
    bool isOpen() const { return mapping_.isOpen(); }
    const MovieIndex& index() const { return index_; }
    // The bytes of a frame or chunk of the index (always inside the file).
    std::span<const uint8_t> bytes(const MovieChunk& chunk) const;

private:
    FileMapping mapping_;
    MovieIndex index_;
};

}  // namespace platform
