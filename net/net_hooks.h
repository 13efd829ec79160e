// Where the network code reports and reads the time. By default warnings go
// to the engine's warning log, the clock is the engine's game clock, and a
// failure of the gate is a fatal error. The simulation installs its own
// report (it logs to its own file before ending the program); tests install
// hooks that record what was reported.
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

// What a peer sent is applied inside a PeerScope. Every refusal the
// network code and the receivers above it report meanwhile (through
// netWarning) goes through a per-peer rate limit (a few lines a second,
// then one line with the count held back) and is counted, so the applier
// can tell which records were refused and neither pass them on nor record
// them. Scopes do not nest; the outer one stays in force.
class PeerScope {
public:
    explicit PeerScope(int peer);
    ~PeerScope();
    PeerScope(const PeerScope&) = delete;
    PeerScope& operator=(const PeerScope&) = delete;

private:
    bool active_;
};
// Refusals counted inside scopes since the process started.
long peerRefusalCount();
// Writes the counts held back for peers whose second is over.
void flushPeerRefusals();
double netClock();
// Reports a failure of the gate; the installed report ends the program,
// and without one the engine's fatal error does.
void gateReport(int code, int line, const char* message, const char* argument);

}  // namespace net
