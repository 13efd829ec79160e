// A received message as each step of the station handshake takes it: the
// joining station's answer from the host, the host's request or probe, and
// the host's start data.
#include <cstddef>
#include <cstdint>

#include "net/event_packet.h"
#include "net/net_hooks.h"
#include "net/net_station.h"
#include "net/network_gate.h"

namespace {
void quiet(const char*, long) {}
void noReport(int, int, const char*, const char*, int, const char*, const char*, const char*) {}
int accept(const void*, int index) {
    return index;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net::setWarningHook(quiet);
    net::setReportHook(noReport);
    if (size > (1u << 16)) return 0;
    ByteBuffer message;
    message.kind = ByteBuffer::kMessage;
    message.player = 0x1001;
    message.assign(data, static_cast<int>(size));

    static NetGate gate;  // no session: what the host answers goes nowhere
    NetStation joining(gate);
    char hostText[NetStation::kHostTextSize];
    joining.takeAnswer(message, hostText, sizeof hostText);

    NetStation host(gate);
    host.state = NetStation::kHosting;
    host.acceptCallback = accept;
    host.serveRequest(message, "host");

    char start[64];
    int length = 0;
    joining.takeHostData(message, start, &length, sizeof start);
    return 0;
}
