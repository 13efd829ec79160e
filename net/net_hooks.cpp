// The hooks of the network code and their stand-alone defaults.
#include "net/net_hooks.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace net {
namespace {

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

void netWarning(const char* text, long number) {
    if (warningHook) {
        warningHook(text, number);
        return;
    }
    std::fprintf(stderr, "warning : %s %lx\n", text, static_cast<unsigned long>(number));
}

double netClock() {
    if (clockHook) return clockHook();
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void gateReport(int code, int line, const char* message, const char* argument) {
    if (reportHook) {
        reportHook(code, kGateSeverity, kGateSource, kGateVersion, line, message, argument, "");
        return;
    }
    std::fprintf(stderr, "[%d %d] %s %s\n%s:%d\n%s %s\n", code, kGateSeverity, kGateSource, kGateVersion,
                 kGateSource, line, message, argument);
    std::exit(EXIT_FAILURE);
}

}  // namespace net
