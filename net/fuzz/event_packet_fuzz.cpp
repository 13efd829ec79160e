// Walks a received block as every consumer does: assign, then read each
// record with its reader and step on until the walk ends.
#include <cstddef>
#include <cstdint>

#include "net/event_packet.h"
#include "net/net_hooks.h"

namespace {
void quiet(const char*, long) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net::setWarningHook(quiet);
    if (size > (1u << 20)) return 0;
    EventPacket p;
    p.assign(data, static_cast<int>(size));
    p.rewind();
    int type = 0;
    char room[256];
    for (int guard = 0; p.recordType(&type) == EventPacket::kRecord && guard < 100000; ++guard) {
        int id = 0, flag = 0, value = 0, n = 0;
        float six[6];
        float f = 0;
        p.readObjectState(&id, six, &flag);
        p.readFloat(&id, &f);
        p.readInt(&id, &value);
        p.readData(&id, room, &n, sizeof room);
        if (p.next() != EventPacket::kRecord) break;
    }
    p.recordCount();
    p.totalLength();
    return 0;
}
