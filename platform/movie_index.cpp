// The AVI index reader: RIFF chunks walked with the checked byte reader.
#include "platform/movie_index.h"

#include "platform/byte_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace platform {

namespace {

constexpr uint32_t fourcc(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24);
}

constexpr uint32_t kRiff = fourcc("RIFF");
constexpr uint32_t kAvi = fourcc("AVI ");
constexpr uint32_t kList = fourcc("LIST");
constexpr uint32_t kHeaderList = fourcc("hdrl");
constexpr uint32_t kStreamList = fourcc("strl");
constexpr uint32_t kStreamHeader = fourcc("strh");
constexpr uint32_t kStreamFormat = fourcc("strf");
constexpr uint32_t kMovieList = fourcc("movi");
constexpr uint32_t kIndex = fourcc("idx1");
constexpr uint32_t kVideoType = fourcc("vids");
constexpr uint32_t kAudioType = fourcc("auds");
constexpr size_t kBitmapHeaderBytes = 40;
constexpr size_t kWaveFormatBytes = 16;
constexpr size_t kStreamHeaderBytes = 48;  // up to the sample size; the frame rectangle may be missing
constexpr size_t kIndexEntryBytes = 16;

// One chunk: its id and a reader over its body. False when the header is
// not there or the body runs past the container.
struct Chunk {
    uint32_t id = 0;
    size_t start = 0;  // offset of the body in the reader it came from
    ByteReader body;
};
bool nextChunk(ByteReader& in, Chunk* out) {
    out->id = in.u32();
    const uint32_t size = in.u32();
    if (!in.ok()) return false;
    out->start = in.position();
    if (size > in.remaining()) return false;
    out->body = in.sub(size);
    if (size % 2 && !in.atEnd()) in.skip(1);
    return true;
}

struct Stream {
    uint32_t type = 0;
    uint32_t flags = 0;
    uint32_t scale = 0, rate = 0, length = 0;
    std::optional<ByteReader> format;
};

bool readStreamList(ByteReader list, Stream* s) {
    Chunk c;
    bool header = false;
    while (!list.atEnd()) {
        if (!nextChunk(list, &c)) return false;
        if (c.id == kStreamHeader) {
            if (c.body.remaining() < kStreamHeaderBytes) return false;
            s->type = c.body.u32();
            c.body.u32();  // handler
            s->flags = c.body.u32();
            c.body.u32();  // priority and language
            c.body.u32();  // initial frames
            s->scale = c.body.u32();
            s->rate = c.body.u32();
            c.body.u32();  // start
            s->length = c.body.u32();
            header = true;
        } else if (c.id == kStreamFormat) {
            s->format = c.body;
        }
    }
    return header && s->format.has_value();
}

bool readBitmapFormat(ByteReader f, BitmapFormat* b) {
    if (f.remaining() < kBitmapHeaderBytes) return false;
    const uint32_t headerSize = f.u32();
    if (headerSize < kBitmapHeaderBytes || headerSize > f.size()) return false;
    b->width = f.i32();
    b->height = f.i32();
    b->planes = f.u16();
    b->bitCount = f.u16();
    b->compression = f.u32();
    b->imageSize = f.u32();
    f.u32();  // horizontal resolution
    f.u32();  // vertical resolution
    b->coloursUsed = f.u32();
    f.u32();  // important colours
    f.seek(headerSize);
    std::span<const uint8_t> rest = f.take(f.remaining());
    b->extra.assign(rest.begin(), rest.end());
    // The height is negative for top-down rows; INT32_MIN has no magnitude.
    return f.ok() && b->width > 0 && b->width <= kMovieMaxPictureSide && b->height != 0 &&
           b->height >= -kMovieMaxPictureSide && b->height <= kMovieMaxPictureSide && b->bitCount > 0 &&
           b->bitCount <= 32;
}

bool readWaveFormat(ByteReader f, WaveFormat* w) {
    if (f.remaining() < kWaveFormatBytes) return false;
    w->formatTag = f.u16();
    w->channels = f.u16();
    w->samplesPerSec = f.u32();
    w->avgBytesPerSec = f.u32();
    w->blockAlign = f.u16();
    w->bitsPerSample = f.u16();
    return f.ok();
}

// The stream number of an index entry's chunk id ("01wb" -> 1), or -1.
int streamOf(uint32_t id) {
    const int a = static_cast<int>(id & 0xFF) - '0';
    const int b = static_cast<int>((id >> 8) & 0xFF) - '0';
    if (a < 0 || a > 9 || b < 0 || b > 9) return -1;
    return a * 10 + b;
}
uint32_t kindOf(uint32_t id) {
    return id >> 16;
}
constexpr uint32_t kKindUncompressed = fourcc("00db") >> 16;
constexpr uint32_t kKindCompressed = fourcc("00dc") >> 16;
constexpr uint32_t kKindWave = fourcc("00wb") >> 16;

struct IndexEntry {
    uint32_t id, offset, size;
};

// Index offsets count from the "movi" list's type field in most files and
// from the file's start in some: the first entry whose chunk header is
// found at one of them decides.
std::optional<uint64_t> indexBase(std::span<const uint8_t> file, uint64_t moviType,
                                  const std::vector<IndexEntry>& entries) {
    if (entries.empty()) return moviType;
    const IndexEntry& first = entries.front();
    for (uint64_t base : {moviType, uint64_t{0}}) {
        const uint64_t at = base + first.offset;
        if (at + 8 > file.size()) continue;
        ByteReader header(file.data() + at, 8);
        if (header.u32() == first.id) return base;
    }
    return std::nullopt;
}

}  // namespace

namespace {

MovieResult readIndex(std::span<const uint8_t> file, MovieIndex* out) {
    ByteReader top(file);
    const uint32_t riff = top.u32();
    uint32_t riffSize = top.u32();
    const uint32_t form = top.u32();
    if (!top.ok() || riff != kRiff || form != kAvi) return MovieResult::NotAvi;
    // A file cut short (a copy that did not finish) keeps what it has.
    riffSize = static_cast<uint32_t>(std::min<uint64_t>(riffSize, top.size() - 8));
    if (riffSize < 4) return MovieResult::Damaged;
    ByteReader body(file.data() + 12, riffSize - 4);

    std::vector<Stream> streams;
    bool headerSeen = false;
    std::optional<uint64_t> moviType;
    std::optional<ByteReader> index;
    Chunk c;
    while (!body.atEnd()) {
        const size_t at = body.position();
        if (!nextChunk(body, &c)) {
            // Only the movie list may be cut short, and nothing after it is read.
            ByteReader again(file.data() + 12 + at, riffSize - 4 - at);
            if (again.u32() == kList && again.skip(4) && again.u32() == kMovieList) break;
            return MovieResult::Damaged;
        }
        if (c.id != kList) {
            if (c.id == kIndex) index = c.body;
            continue;
        }
        const uint32_t type = c.body.u32();
        if (type == kMovieList) {
            moviType = 12 + c.start;
        } else if (type == kHeaderList) {
            headerSeen = true;
            Chunk s;
            while (!c.body.atEnd()) {
                if (!nextChunk(c.body, &s)) return MovieResult::Damaged;
                if (s.id != kList || s.body.u32() != kStreamList) continue;
                Stream stream;
                if (!readStreamList(s.body, &stream)) return MovieResult::Damaged;
                streams.push_back(std::move(stream));
            }
        }
    }
    if (!headerSeen) return MovieResult::Damaged;

    int videoStream = -1, audioStream = -1;
    for (size_t i = 0; i < streams.size(); ++i) {
        const Stream& s = streams[i];
        if (s.type == kVideoType) {
            if (++out->videoStreams > 1) continue;
            videoStream = static_cast<int>(i);
            out->videoFlags = s.flags;
            out->rate = s.rate;
            out->scale = s.scale;
            if (s.rate == 0 || s.scale == 0) return MovieResult::Damaged;
            if (!readBitmapFormat(*s.format, &out->video)) return MovieResult::Damaged;
        } else if (s.type == kAudioType) {
            if (++out->audioStreams > 1) continue;
            audioStream = static_cast<int>(i);
            if (!readWaveFormat(*s.format, &out->audio)) return MovieResult::Damaged;
        }
    }
    if (!index || !moviType) return MovieResult::Ok;

    // Entries of the two streams, bounded by the index chunk, which the file holds.
    std::vector<IndexEntry> entries;
    ByteReader& idx = *index;
    entries.reserve(idx.remaining() / kIndexEntryBytes);
    while (idx.remaining() >= kIndexEntryBytes) {
        IndexEntry e;
        e.id = idx.u32();
        idx.u32();  // flags
        e.offset = idx.u32();
        e.size = idx.u32();
        const int stream = streamOf(e.id);
        const uint32_t kind = kindOf(e.id);
        const bool frame = stream == videoStream && (kind == kKindUncompressed || kind == kKindCompressed);
        const bool chunk = stream == audioStream && kind == kKindWave;
        if (stream >= 0 && (frame || chunk)) entries.push_back(e);
    }
    const std::optional<uint64_t> base = indexBase(file, *moviType, entries);
    if (!base) return MovieResult::Damaged;
    const uint32_t frameLimit = streams.empty() || videoStream < 0 ? 0 : streams[videoStream].length;
    for (const IndexEntry& e : entries) {
        const uint64_t data = *base + e.offset + 8;
        if (e.size > kMovieMaxChunkBytes || data + e.size > file.size()) return MovieResult::Damaged;
        const MovieChunk m{data, e.size};
        if (streamOf(e.id) == videoStream) {
            // A stream header that counts fewer frames than the index lists ends the video there.
            if (frameLimit && out->frames.size() >= frameLimit) continue;
            out->frames.push_back(m);
            out->largestFrame = std::max(out->largestFrame, e.size);
        } else {
            out->chunks.push_back(m);
            out->largestChunk = std::max(out->largestChunk, e.size);
        }
    }
    return MovieResult::Ok;
}

}  // namespace

MovieResult readMovieIndex(std::span<const uint8_t> file, MovieIndex* index) {
    *index = MovieIndex{};
    const MovieResult r = readIndex(file, index);
    // A refused file leaves nothing half read.
    if (r != MovieResult::Ok) *index = MovieIndex{};
    return r;
}

MovieResult MovieFile::open(const std::string& path) {
    close();
    if (!mapping_.openReadOnly(path)) return MovieResult::CannotOpen;
    MovieResult r = readMovieIndex({mapping_.data(), mapping_.size()}, &index_);
    if (r != MovieResult::Ok) close();
    return r;
}

void MovieFile::close() {
    mapping_.close();
    index_ = MovieIndex{};
}

std::span<const uint8_t> MovieFile::bytes(const MovieChunk& chunk) const {
    if (!mapping_.isOpen() || chunk.offset + chunk.size > mapping_.size()) return {};
    return {mapping_.data() + chunk.offset, chunk.size};
}

}  // namespace platform
