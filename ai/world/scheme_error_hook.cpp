// The interpreter's error callback of the simulation.
#include "ai/world/scheme_error_hook.h"

#include <cstdio>

#include "ai/world/ai_report.h"
#include "scheme/scheme_messages.h"

namespace {


}  // namespace

int aiSchemeErrorCallback(int number, int severity, const char* text) {
    if (number == kMsgMemoryLeak) return kMsgMemoryLeak;
    // A null text is reported as an empty string. The 0 below is returned only if the report comes
    // back instead of ending the program.
    AI_REPORT(number, severity, text ? text : "", "", "");
    return 0;
}

void installSchemeErrorHook() {
    schemeLog = stdout;
    setSchemeErrorCallback(&aiSchemeErrorCallback);
}
