// Unpacks a received payload, then checks that packing what came out and
// unpacking it again gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/payload_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static PayloadCodec codec;
    std::vector<uint8_t> out;
    if (codec.unpack(&out, data, static_cast<int>(size)) != 0) {
        if (!out.empty()) std::abort();
        return 0;
    }
    if (out.size() > PayloadCodec::kMaxUnpacked) std::abort();
    if (out.empty()) return 0;
    std::vector<uint8_t> packed, back;
    codec.pack(&packed, out.data(), static_cast<int>(out.size()));
    if (codec.unpack(&back, packed.data(), static_cast<int>(packed.size())) != 0 || back != out) std::abort();
    return 0;
}
