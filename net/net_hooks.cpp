// The hooks of the network code and their stand-alone defaults.
#include "net/net_hooks.h"

#include <string>

#include "engine/game_clock.h"
#include "engine/warning_log.h"
#include "net/refusal_reports.h"

namespace net {
namespace {

// A null pointer selects the engine's default; the pointers are read at each call, so installing
// or clearing a hook takes effect from the next report or clock reading.
WarningHook warningHook = nullptr;
ClockHook clockHook = nullptr;
ReportHook reportHook = nullptr;

constexpr int kGateSeverity = 100;
constexpr const char* kGateSource = "D1gate";
constexpr const char* kGateVersion = "1.0";

}  // namespace

void setWarningHook(WarningHook hook) {
    warningHook = hook;
}
void setClockHook(ClockHook hook) {
    clockHook = hook;
}
void setReportHook(ReportHook hook) {
    reportHook = hook;
}

namespace {

struct PeerRefusals {
    RefusalReports reports{"player"};
    int peer = 0;
    bool inScope = false;
    bool writing = false;  // a report of the limit itself goes out as it is
    long count = 0;
};

// Built on first use and then shared by the scopes, the refusal count and the flush.
PeerRefusals& peerRefusals() {
    static PeerRefusals r;
    return r;
}

void writeWarning(const char* text, long number) {
    if (warningHook) {
        warningHook(text, number);
        return;
    }
    warning(text, number);
}

// True when the warning was taken as a refusal of the peer in scope.
bool refusedInScope(const char* text, long number) {
    PeerRefusals& r = peerRefusals();
    if (!r.inScope || r.writing) return false;
    // Counted before the rate limit, so refusals whose lines are held back count too.
    ++r.count;
    // While this is set, a netWarning raised by the reporting itself goes straight to writeWarning
    // instead of being counted and re-entering here.
    r.writing = true;
    r.reports.refused(static_cast<uint32_t>(r.peer), text, number, 1, netClock());
    r.writing = false;
    return true;
}

}  // namespace

void netWarning(const char* text, long number) {
    if (refusedInScope(text, number)) return;
    writeWarning(text, number);
}

// With a scope for peer 3 open, an inner one for peer 5 stays inactive: refusals still go to 3,
// and its destructor leaves the outer scope open.
PeerScope::PeerScope(int peer) : active_(!peerRefusals().inScope) {
    if (!active_) return;
    PeerRefusals& r = peerRefusals();
    r.inScope = true;
    r.peer = peer;
}

PeerScope::~PeerScope() {
    if (!active_) return;
    peerRefusals().inScope = false;
}

long peerRefusalCount() {
    return peerRefusals().count;
}

void flushPeerRefusals() {
    PeerRefusals& r = peerRefusals();
    // Lets the held-back counts be written even inside an open scope.
    r.writing = true;
    r.reports.flush(netClock());
    r.writing = false;
}

double netClock() {
    if (clockHook) return clockHook();
    return gameTime();
}

void gateReport(int code, int line, const char* message, const char* argument) {
    if (reportHook) {
        reportHook(code, kGateSeverity, kGateSource, kGateVersion, line, message, argument, "");
        return;
    }
    // Code 12 with argument "abc" gives " abc [12]"; a null argument becomes empty text here, but
    // reaches the hook unchanged.
    std::string detail = std::string(" ") + (argument ? argument : "") + " [" + std::to_string(code) + "]";
    fatalError(message, detail.c_str());
}

}  // namespace net
