// The registry's saved stream, written word by word.
#include "testkit/anm_state_writer.h"

#include <algorithm>

#include "platform/byte_writer.h"

namespace testkit::anm {

// Builds byte streams for tests. stateStream visits classes 0 … 399 and, in each listed one, all
// 500 slots, looking every slot's record up by id; words writes bare integers without any framing.
std::vector<uint8_t> stateStream(const std::vector<int>& classes, const std::vector<Record>& records) {
    platform::ByteWriter out;
    for (int cls = 0; cls < 400; ++cls) {
        if (std::find(classes.begin(), classes.end(), cls) == classes.end()) {
            out.i32(0);
            out.i32(-2);
            continue;
        }
        out.i32(1);
        for (int index = 0; index < 500; ++index) {
            // Class 12, slot 34 has id 12034. Of records with the same id the first is written;
            // one whose class is not listed is left out.
            const int32_t id = cls * 1000 + index;
            auto r =
                std::find_if(records.begin(), records.end(), [&](const Record& x) { return x.id == id; });
            if (r == records.end()) {
                out.i32(-1);
                continue;
            }
            out.i32(id);
            // The length counts the closing zero, so an empty name writes 1 and one zero byte.
            out.i32(static_cast<int32_t>(r->module.size() + 1));
            out.text(r->module);
            out.u8(0);
            out.i32(static_cast<int32_t>(r->data.size()));
            out.bytes(r->data.data(), r->data.size());
        }
        out.i32(-2);
    }
    return out.take();
}

std::vector<uint8_t> words(const std::vector<int32_t>& values) {
    platform::ByteWriter out;
    for (int32_t v : values) out.i32(v);
    return out.take();
}

}  // namespace testkit::anm
