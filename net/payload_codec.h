// The packed form of every payload the gate sends: the bytes "CPSD" and one
// gzip member, kept only when that is smaller than the payload itself.
// A codec keeps its compressor and decompressor for its whole life, so
// packing allocates nothing once its buffers have grown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class PayloadCodec {
public:
    // The largest payload an unpacked member may give; a member that would
    // inflate past it is refused, so a few bytes from a peer cannot claim
    // unbounded memory.
    static constexpr size_t kMaxUnpacked = size_t{1} << 20;
    static constexpr size_t kMinBufferCapacity = 2048;

    PayloadCodec();
    ~PayloadCodec();
    PayloadCodec(const PayloadCodec&) = delete;
    PayloadCodec& operator=(const PayloadCodec&) = delete;

    // Replaces out's content by the packed form, or by the payload unchanged
    // when packing does not make it smaller.
    void pack(std::vector<uint8_t>* out, const void* data, int length);
    // Replaces out's content by the payload. A block that begins with "CPSD"
    // must hold exactly one whole gzip member, with a sound checksum, that
    // inflates to at most kMaxUnpacked bytes; otherwise out is left empty
    // and -1 returned.
    int unpack(std::vector<uint8_t>* out, const void* data, int length);

private:
    struct Streams;
    std::unique_ptr<Streams> streams_;
};

// The same through one codec for the process.
void packMessage(std::vector<uint8_t>* out, const void* data, int length);
int unpackMessage(std::vector<uint8_t>* out, const void* data, int length);
