// Packing and unpacking payloads with libdeflate's one-shot gzip coder.
#include "net/payload_codec.h"

#include <libdeflate.h>

#include <cstring>

namespace {

constexpr uint8_t kPackedTag[4] = {'C', 'P', 'S', 'D'};
constexpr int kLevel = 6;
// A gzip member is at least its 10-byte header, an empty deflate block and
// its 8-byte trailer, so shorter payloads can never shrink.
constexpr size_t kSmallestMember = 10 + 2 + 8;

uint32_t trailerLength(const uint8_t* member, size_t size) {
    const uint8_t* p = member + size - 4;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

struct PayloadCodec::Streams {
    libdeflate_compressor* compressor = nullptr;
    libdeflate_decompressor* decompressor = nullptr;
};

PayloadCodec::PayloadCodec() : streams_(std::make_unique<Streams>()) {
    streams_->compressor = libdeflate_alloc_compressor(kLevel);
    streams_->decompressor = libdeflate_alloc_decompressor();
}

PayloadCodec::~PayloadCodec() {
    if (streams_->compressor) libdeflate_free_compressor(streams_->compressor);
    if (streams_->decompressor) libdeflate_free_decompressor(streams_->decompressor);
}

void PayloadCodec::pack(std::vector<uint8_t>* out, const void* data, int length) {
    out->clear();
    out->reserve(kMinBufferCapacity);
    if (length <= 0 || !data) return;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    const size_t size = static_cast<size_t>(length);
    // The packed form is kept only when it is smaller than the payload, so
    // the member gets exactly the room that still saves a byte: the coder
    // gives up (answers 0) as soon as it would not fit.
    if (streams_->compressor && size > sizeof kPackedTag + kSmallestMember) {
        const size_t room = size - sizeof kPackedTag - 1;
        out->resize(sizeof kPackedTag + room);
        std::memcpy(out->data(), kPackedTag, sizeof kPackedTag);
        size_t member =
            libdeflate_gzip_compress(streams_->compressor, in, size, out->data() + sizeof kPackedTag, room);
        if (member != 0) {
            out->resize(sizeof kPackedTag + member);
            return;
        }
    }
    out->assign(in, in + size);
}

int PayloadCodec::unpack(std::vector<uint8_t>* out, const void* data, int length) {
    out->clear();
    out->reserve(kMinBufferCapacity);
    if (length <= 0 || !data) return 0;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    const size_t size = static_cast<size_t>(length);
    if (size < sizeof kPackedTag || std::memcmp(in, kPackedTag, sizeof kPackedTag) != 0) {
        out->assign(in, in + size);
        return 0;
    }
    const uint8_t* member = in + sizeof kPackedTag;
    const size_t memberSize = size - sizeof kPackedTag;
    if (!streams_->decompressor || memberSize < kSmallestMember) return -1;
    // The trailer names the payload's length (modulo 2^32); the payload gets
    // exactly that room, so a member that claims more than the cap is refused
    // before anything is inflated, and one that lies about its length runs
    // out of room or fails the length check.
    const uint32_t claimed = trailerLength(member, memberSize);
    if (claimed > kMaxUnpacked) return -1;
    out->resize(claimed);
    size_t used = 0, produced = 0;
    libdeflate_result r = libdeflate_gzip_decompress_ex(streams_->decompressor, member, memberSize,
                                                        out->data(), claimed, &used, &produced);
    // Exactly one member with a sound checksum, nothing after it.
    if (r == LIBDEFLATE_SUCCESS && used == memberSize && produced == claimed) {
        return 0;
    }
    out->clear();
    return -1;
}

namespace {

PayloadCodec& processCodec() {
    static PayloadCodec codec;
    return codec;
}

}  // namespace

void packMessage(std::vector<uint8_t>* out, const void* data, int length) {
    processCodec().pack(out, data, length);
}

int unpackMessage(std::vector<uint8_t>* out, const void* data, int length) {
    return processCodec().unpack(out, data, length);
}
