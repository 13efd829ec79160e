// The hooks of the network code and their stand-alone defaults.
#include "net/net_hooks.h"

#include <string>

#include "engine/game_clock.h"
#include "engine/warning_log.h"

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
    warning(text, number);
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
    std::string detail = std::string(" ") + (argument ? argument : "") + " [" + std::to_string(code) + "]";
    fatalError(message, detail.c_str());
}

}  // namespace net
