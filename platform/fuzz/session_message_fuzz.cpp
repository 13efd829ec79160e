// A session's host or guest fed whatever another station might send: links
// connecting and going, messages of any bytes, time passing. Every message
// is judged against the bytes received; nothing it holds may make the core
// read outside them, and the core's own bookkeeping stays consistent.
//
// Input: the side (0 host, else guest), then steps of a kind byte, a link
// byte, a 16-bit length and that many bytes (see testkit/session_writer.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "platform/byte_reader.h"
#include "platform/netplay_core.h"

namespace {

struct NullLinks : platform::NetLinks {
    std::set<uint32_t> full;
    void send(uint32_t, std::span<const uint8_t> bytes, bool) override {
        // What the core sends is read back as a guest would read it.
        platform::ByteReader r(bytes);
        r.u8();
    }
    void disconnect(uint32_t, bool) override {}
    bool busy(uint32_t link) const override { return full.count(link) > 0; }
};

const platform::NetGuid kApplication = {'f', 'u', 'z', 'z', 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::ByteReader in(data, size);
    const bool host = in.u8() == 0;
    NullLinks links;
    platform::NetSessionCore core(links);
    platform::NetLimits limits;
    limits.burstMessages = 64;
    limits.backlogMessages = 64;
    limits.helloDeadlineMs = 500;
    core.setLimits(limits);
    if (host) {
        platform::NetSessionInfo info;
        info.application = kApplication;
        info.maxPlayers = 6;
        core.startHosting(info);
        core.addEntry(0, false, "host", 0);
    }
    uint32_t now = 0;
    while (in.ok() && !in.atEnd()) {
        const uint8_t what = in.u8();
        const uint32_t link = in.u8() + 1u;
        const uint16_t length = in.u16();
        std::span<const uint8_t> message = in.take(length);
        if (!in.ok()) message = {};
        switch (what % 6) {
            case 0:
                if (host) core.linkConnected(link, now);
                break;
            case 1:
            case 2:
                if (host)
                    core.linkReceived(link, message, what % 6 == 1, now);
                else
                    core.hostMessage(message);
                break;
            case 3:
                if (host)
                    core.linkLost(link);
                else
                    core.hostLost();
                break;
            case 4:
                now += link * 10;
                if (host) core.tick(now);
                break;
            case 5:
                if (host)
                    links.full.insert(link);
                else
                    core.readWelcomeRoster();
                break;
        }
    }
    if (host) core.tick(now + 100000);
    // Every station the host counts as joined holds at most its share.
    for (uint32_t station : core.stations)
        if (core.playersOf(station) > limits.playersPerStation) std::abort();
    if (host && core.playerCount() > 6) std::abort();
    return 0;
}
