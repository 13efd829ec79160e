// AVI fixtures written through the little-endian writer: a RIFF "AVI " form
// with the header list, the "movi" list of interleaved chunks and "idx1".
#include "testkit/avi_writer.h"

#include "platform/byte_writer.h"

#include <algorithm>
#include <string_view>

namespace testkit {

namespace {

// Assembles an AVI file in memory, either regular or with one chosen damage. RiffWriter tracks the
// open chunks, and build nests the headers, the sound and picture chunks and the index through it,
// noting each data chunk as it is written so that the index can list it afterwards. aviFile runs
// build with default Fields, while damagedAviFile first changes the fields of one damage or cuts
// the finished bytes. The picture helpers make frames that a test can tell apart.
constexpr uint32_t kIndexKeyFrame = 0x10;
constexpr uint32_t kAviHasIndex = 0x10;
constexpr uint32_t kAviInterleaved = 0x100;

// RIFF chunks with their sizes filled in when they end, padded to even.
class RiffWriter {
public:
    // Writes 0 as the size and remembers where it stands; end fills it in. Each begin needs its
    // own end, innermost chunk first.
    void begin(std::string_view id) {
        w.text(id);
        open_.push_back(w.size());
        w.u32(0);
    }
    void beginList(std::string_view listId, std::string_view type) {
        begin(listId);
        // Written after the size, so the list type counts as part of the list's content.
        w.text(type);
    }
    void end() {
        size_t at = open_.back();
        open_.pop_back();
        // Takes off the size field's own 4 bytes, so the figure covers the content alone. The
        // padding byte follows after the patch: 5 bytes of content are recorded as 5 and take up
        // 6, and the enclosing list counts all 6.
        w.patchU32(at, static_cast<uint32_t>(w.size() - at - 4));
        if (w.size() % 2) w.u8(0);
    }
    platform::ByteWriter w;

private:
    std::vector<size_t> open_;
};

// The switches for the damages; the defaults apply none. A width or height of 0 means the frames'
// own.
struct Fields {
    const char* form = "AVI ";
    bool index = true;
    bool zeroScale = false, zeroRate = false;
    int32_t width = 0, height = 0;
    bool zeroSizeFrame = false;
    bool hugeFirstFrame = false;
    bool lastFramePastEnd = false;
    bool hugeIndex = false;
    bool hugeHeaderList = false;
    bool zeroBlockAlign = false;
};

struct IndexEntry {
    char id[4];
    uint32_t flags, offset, size;
};

// Three bytes a pixel, rounded up to a multiple of 4: width 5 gives 15 and then 16.
uint32_t dibRowBytes(int width) {
    return (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
}

// The picture as a bottom-up 24-bit DIB with rows padded to 4 bytes.
std::vector<uint8_t> dibBytes(const AviPicture& p) {
    const uint32_t row = dibRowBytes(p.width);
    std::vector<uint8_t> out(static_cast<size_t>(row) * p.height, 0);
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* src = p.bgr.data() + static_cast<size_t>(y) * p.width * 3;
        // The source rows run from the top down, so of three rows row 0 lands last. The bytes
        // behind each row keep the zeros the buffer was made with.
        std::copy(src, src + p.width * 3, out.data() + static_cast<size_t>(p.height - 1 - y) * row);
    }
    return out;
}

// Bytes of one sample across all channels: two channels of 16 bits give 4.
uint16_t blockAlignOf(const WaveSpec& a) {
    return static_cast<uint16_t>(a.channels * a.bits / 8);
}

void streamHeader(RiffWriter& r, const char* type, const char* handler, uint32_t flags, uint32_t scale,
                  uint32_t rate, uint32_t length, uint32_t sampleSize, int width, int height) {
    r.begin("strh");
    r.w.text(type);
    r.w.text(handler);
    r.w.u32(flags);
    r.w.u16(0);  // priority
    r.w.u16(0);  // language
    r.w.u32(0);  // initial frames
    r.w.u32(scale);
    r.w.u32(rate);
    r.w.u32(0);  // start
    r.w.u32(length);
    r.w.u32(0);            // suggested buffer size
    r.w.u32(0xFFFFFFFFu);  // quality: default
    r.w.u32(sampleSize);
    r.w.u16(0);
    r.w.u16(0);
    r.w.u16(static_cast<uint16_t>(width));
    r.w.u16(static_cast<uint16_t>(height));
    r.end();
}

// Takes the size of every picture from frame 0, so the frames must agree; no frames give a size of
// 0. With sound and more than one frame spec.rate must not be 0, because it divides the frame
// times.
std::vector<uint8_t> build(const AviSpec& spec, const std::vector<AviPicture>& frames,
                           const std::vector<uint8_t>& pcm, const Fields& f) {
    const int width = frames.empty() ? 0 : frames[0].width;
    const int height = frames.empty() ? 0 : frames[0].height;
    const uint32_t frameBytes = dibRowBytes(width) * static_cast<uint32_t>(height);
    // The stream header's figures; the chunks are laid out by the real ones.
    const uint32_t scale = f.zeroScale ? 0 : spec.scale;
    const uint32_t rate = f.zeroRate ? 0 : spec.rate;
    const uint16_t align = f.zeroBlockAlign ? 0 : blockAlignOf(spec.audio);
    const bool audio = spec.withAudio;
    const int streams = spec.videoStreams + (audio ? 1 : 0);

    RiffWriter r;
    r.beginList("RIFF", f.form);
    r.beginList("LIST", "hdrl");
    const size_t hdrlSizeAt = r.w.size() - 8;
    r.begin("avih");
    // Microseconds per frame: scale 1 and rate 15 give 66666. The product is formed in 64 bits so
    // that a large scale does not overflow, and a rate of 0 writes 0 instead of dividing.
    r.w.u32(rate ? static_cast<uint32_t>(1000000ull * scale / rate) : 0);
    r.w.u32(0);
    r.w.u32(0);
    r.w.u32(kAviHasIndex | kAviInterleaved);
    r.w.u32(static_cast<uint32_t>(frames.size()));
    r.w.u32(0);
    r.w.u32(static_cast<uint32_t>(streams));
    r.w.u32(frameBytes);
    r.w.u32(static_cast<uint32_t>(width));
    r.w.u32(static_cast<uint32_t>(height));
    r.w.zeros(16);
    r.end();
    // Further video streams get headers only; every picture chunk below carries stream 0's id.
    for (int s = 0; s < spec.videoStreams; ++s) {
        r.beginList("LIST", "strl");
        streamHeader(r, "vids", "DIB ", spec.videoFlags, scale, rate, static_cast<uint32_t>(frames.size()), 0,
                     width, height);
        r.begin("strf");
        r.w.u32(40);
        // An override changes the picture size in this format block alone; the main and stream
        // headers and the pixel data keep the real one.
        r.w.i32(f.width ? f.width : width);
        r.w.i32(f.height ? f.height : height);
        r.w.u16(1);
        r.w.u16(24);
        r.w.u32(0);  // uncompressed
        r.w.u32(frameBytes);
        r.w.zeros(16);
        r.end();
        r.end();
    }
    if (audio) {
        const WaveSpec& a = spec.audio;
        r.beginList("LIST", "strl");
        streamHeader(r, "auds", "\0\0\0\0", 0, align, a.rate * align,
                     align ? static_cast<uint32_t>(pcm.size()) / align : 0, align, 0, 0);
        r.begin("strf");
        r.w.u16(a.formatTag);
        r.w.u16(a.channels);
        r.w.u32(a.rate);
        r.w.u32(a.rate * align);
        r.w.u16(align);
        r.w.u16(a.bits);
        r.w.u16(0);
        r.end();
        r.end();
    }
    r.end();
    if (f.hugeHeaderList) r.w.patchU32(hdrlSizeAt + 4, 0x7FFFFF00u);

    r.beginList("LIST", "movi");
    // Position of the word "movi" itself, from which relative index offsets are counted.
    const size_t moviFourcc = r.w.size() - 4;
    std::vector<IndexEntry> index;
    auto chunk = [&](const char* id, const uint8_t* data, uint32_t size) {
        IndexEntry e{{id[0], id[1], id[2], id[3]}, kIndexKeyFrame, 0, size};
        // Taken before begin, so it points at the chunk's id: the first chunk has offset 4
        // relative to "movi", or its place in the file when the index is absolute.
        e.offset = static_cast<uint32_t>(r.w.size() - (spec.absoluteIndex ? 0 : moviFourcc));
        r.begin(id);
        r.w.bytes(data, size);
        r.end();
        index.push_back(e);
    };
    const uint32_t sampleRate = spec.audio.rate;
    // How many bytes of sound are already written.
    size_t audioAt = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
        // A block alignment of 0 leaves the sound chunks out. Each end point is reckoned from the
        // start of the file, so rounding does not add up over the frames: at 22050 samples a
        // second, 15 frames a second and 2-byte blocks, frame 0 gets 1470 blocks or 2940 bytes.
        // The last frame takes all that remains.
        if (audio && align) {
            // The sound from frame k's time to frame k + 1's, whole blocks.
            size_t until =
                k + 1 == frames.size()
                    ? pcm.size()
                    : static_cast<size_t>((k + 1) * uint64_t{sampleRate} * spec.scale / spec.rate) * align;
            // Sound shorter than the pictures runs out here, and the later frames then get no
            // sound chunk.
            until = std::min(until, pcm.size());
            if (until > audioAt) chunk("01wb", pcm.data() + audioAt, static_cast<uint32_t>(until - audioAt));
            audioAt = std::max(audioAt, until);
        }
        std::vector<uint8_t> dib = dibBytes(frames[k]);
        // The second frame keeps its chunk and its place in the index but has no bytes, so this
        // needs at least two frames to show.
        const bool empty = f.zeroSizeFrame && k == 1;
        chunk("00db", dib.data(), empty ? 0 : static_cast<uint32_t>(dib.size()));
    }
    r.end();

    if (f.index) {
        r.begin("idx1");
        const size_t indexSizeAt = r.w.size() - 4;
        bool firstFrame = true;
        for (size_t i = 0; i < index.size(); ++i) {
            // A copy is altered, so the damage stays in the index while the chunks keep their true
            // sizes and places.
            IndexEntry e = index[i];
            // The third letter tells "00db" from "01wb".
            const bool video = e.id[2] == 'd';
            if (video && f.hugeFirstFrame && firstFrame) e.size = 0x7FFFFFF0u;
            // The last entry is a picture, because each frame's sound is written ahead of it.
            if (video && f.lastFramePastEnd && i + 1 == index.size()) e.offset += 0x01000000u;
            if (video) firstFrame = false;
            r.w.text(std::string_view(e.id, 4));
            r.w.u32(e.flags);
            r.w.u32(e.offset);
            r.w.u32(e.size);
        }
        r.end();
        // Has to follow end, which would otherwise write the true size over it.
        if (f.hugeIndex) r.w.patchU32(indexSizeAt, 0x10000000u);
    }
    r.end();
    return r.w.take();
}

}  // namespace

AviPicture solidPicture(int width, int height, uint8_t blue, uint8_t green, uint8_t red) {
    AviPicture p{width, height, {}};
    p.bgr.reserve(static_cast<size_t>(width) * height * 3);
    for (int i = 0; i < width * height; ++i) p.bgr.insert(p.bgr.end(), {blue, green, red});
    return p;
}

// Colours follow the position, so a flipped or shifted picture shows. Values wrap at 256: x = 200
// and y = 100 store 300 as 44.
AviPicture gradientPicture(int width, int height) {
    AviPicture p{width, height, {}};
    p.bgr.reserve(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.bgr.insert(p.bgr.end(),
                         {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y)});
    return p;
}

// Frame 33 gives 247, 4 and 8. The colours repeat after 32 * 64 = 2048 frames.
FrameColour numberedFrameColour(int k) {
    // Steps of 8 in red and 4 in green survive a 5-6-5 or 5-5-5 pixel.
    return {static_cast<uint8_t>(255 - 8 * (k % 32)), static_cast<uint8_t>(4 * ((k / 32) % 64)),
            static_cast<uint8_t>(8 * (k % 32))};
}

std::vector<AviPicture> numberedFrames(int count, int width, int height) {
    std::vector<AviPicture> frames;
    for (int k = 0; k < count; ++k) {
        FrameColour c = numberedFrameColour(k);
        frames.push_back(solidPicture(width, height, c.blue, c.green, c.red));
    }
    return frames;
}

std::vector<uint8_t> aviFile(const AviSpec& spec, const std::vector<AviPicture>& frames,
                             const std::vector<uint8_t>& pcm) {
    return build(spec, frames, pcm, {});
}

std::vector<uint8_t> damagedAviFile(const AviSpec& spec, const std::vector<AviPicture>& frames,
                                    const std::vector<uint8_t>& pcm, AviDamage damage) {
    Fields f;
    switch (damage) {
        case AviDamage::NoIndex:
            f.index = false;
            break;
        case AviDamage::FrameSizeTooLarge:
            f.hugeFirstFrame = true;
            break;
        case AviDamage::FrameOffsetPastEnd:
            f.lastFramePastEnd = true;
            break;
        case AviDamage::HugePicture:
            // Only the format block claims this size, so no such picture is ever allocated here.
            f.width = f.height = 100000;
            break;
        case AviDamage::ZeroScale:
            f.zeroScale = true;
            break;
        case AviDamage::ZeroRate:
            f.zeroRate = true;
            break;
        case AviDamage::ListSizeTooLarge:
            f.hugeHeaderList = true;
            break;
        case AviDamage::Truncated: {
            std::vector<uint8_t> whole = build(spec, frames, pcm, f);
            // With a video stream present, byte 150 falls inside the first stream header, whose
            // content spans bytes 108 … 163.
            whole.resize(std::min<size_t>(whole.size(), 150));
            return whole;
        }
        case AviDamage::NotAvi:
            // Only the form's name changes; the content stays that of an AVI file.
            f.form = "WAVE";
            break;
        case AviDamage::ZeroSizeFrame:
            f.zeroSizeFrame = true;
            break;
        case AviDamage::IndexCountTooLarge:
            f.hugeIndex = true;
            break;
        case AviDamage::AudioBlockAlignZero:
            f.zeroBlockAlign = true;
            break;
    }
    return build(spec, frames, pcm, f);
}

}  // namespace testkit
