// Packing and unpacking payloads with zlib's gzip wrapper.
#include "net/payload_codec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kPackedTag[4] = {'C', 'P', 'S', 'D'};
constexpr int kLevel = 6;
constexpr int kGzipWindow = 15 + 16;  // 32 KB window, gzip wrapper
constexpr int kMemLevel = 8;

}  // namespace

struct PayloadCodec::Streams {
    z_stream deflater{};
    z_stream inflater{};
    bool deflaterReady = false;
    bool inflaterReady = false;
};

PayloadCodec::PayloadCodec() : streams_(std::make_unique<Streams>()) {
    streams_->deflaterReady = deflateInit2(&streams_->deflater, kLevel, Z_DEFLATED, kGzipWindow, kMemLevel,
                                           Z_DEFAULT_STRATEGY) == Z_OK;
    streams_->inflaterReady = inflateInit2(&streams_->inflater, kGzipWindow) == Z_OK;
}

PayloadCodec::~PayloadCodec() {
    if (streams_->deflaterReady) deflateEnd(&streams_->deflater);
    if (streams_->inflaterReady) inflateEnd(&streams_->inflater);
}

void PayloadCodec::pack(std::vector<uint8_t>* out, const void* data, int length) {
    out->clear();
    out->reserve(kMinBufferCapacity);
    if (length <= 0 || !data) return;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    z_stream& z = streams_->deflater;
    if (streams_->deflaterReady && deflateReset(&z) == Z_OK) {
        uLong bound = deflateBound(&z, static_cast<uLong>(length));
        out->resize(sizeof kPackedTag + bound);
        std::memcpy(out->data(), kPackedTag, sizeof kPackedTag);
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = static_cast<uInt>(length);
        z.next_out = out->data() + sizeof kPackedTag;
        z.avail_out = static_cast<uInt>(bound);
        if (deflate(&z, Z_FINISH) == Z_STREAM_END) {
            size_t packed = sizeof kPackedTag + z.total_out;
            if (packed < static_cast<size_t>(length)) {
                out->resize(packed);
                return;
            }
        }
    }
    out->assign(in, in + length);
}

int PayloadCodec::unpack(std::vector<uint8_t>* out, const void* data, int length) {
    out->clear();
    out->reserve(kMinBufferCapacity);
    if (length <= 0 || !data) return 0;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    if (static_cast<size_t>(length) < sizeof kPackedTag ||
        std::memcmp(in, kPackedTag, sizeof kPackedTag) != 0) {
        out->assign(in, in + length);
        return 0;
    }
    z_stream& z = streams_->inflater;
    if (!streams_->inflaterReady || inflateReset(&z) != Z_OK) return -1;
    z.next_in = const_cast<Bytef*>(in + sizeof kPackedTag);
    z.avail_in = static_cast<uInt>(static_cast<size_t>(length) - sizeof kPackedTag);
    // One byte of room beyond the cap tells a member that is too big from
    // one that fills the cap exactly.
    const size_t limit = kMaxUnpacked + 1;
    size_t room = std::min(limit, std::max(kMinBufferCapacity, static_cast<size_t>(length) * 4));
    out->resize(room);
    for (;;) {
        z.next_out = out->data() + z.total_out;
        z.avail_out = static_cast<uInt>(out->size() - z.total_out);
        int r = inflate(&z, Z_NO_FLUSH);
        if (r == Z_STREAM_END) {
            // Exactly one member, nothing after it, within the cap.
            if (z.avail_in != 0 || z.total_out > kMaxUnpacked) break;
            out->resize(z.total_out);
            return 0;
        }
        if (r != Z_OK && r != Z_BUF_ERROR) break;
        if (z.avail_out != 0) break;  // the input ended inside the member
        if (out->size() >= limit) break;
        out->resize(std::min(limit, out->size() * 2));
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
