// What the network code needs from the layers above it, reached through
// hooks they install: the warning log, the game clock, and the report that
// ends the program when the gate fails in a way play cannot survive.
// Without hooks the texts go to the standard error and the clock is the
// system's steady clock, so the library and its tests stand alone.
#pragma once

namespace net {

using WarningHook = void (*)(const char* text, long number);
using ClockHook = double (*)();  // the game clock in milliseconds
// The simulation's report: code, severity, source name, source version,
// line, message and two arguments. The gate reports with severity 100.
using ReportHook = void (*)(int code, int severity, const char* source, const char* version, int line,
                            const char* message, const char* argument1, const char* argument2);

void setWarningHook(WarningHook hook);
void setClockHook(ClockHook hook);
void setReportHook(ReportHook hook);

void netWarning(const char* text, long number);
double netClock();
// Reports a failure of the gate; the installed report ends the program.
// Without one the text goes to the standard error and the process exits
// with a failure code.
void gateReport(int code, int line, const char* message, const char* argument);

}  // namespace net
