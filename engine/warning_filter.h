// Two switches of the engine's reporting services (engine/warning_log.h)
// that only a few callers need: a filter in front of the warning log, and
// fatal errors that end the process as a crash.
#pragma once

// A filter that sees every warning first and takes it (true) or lets it be
// written (false); null for none. The network code installs one while it
// applies what a peer sent, so that a peer's junk cannot flood the log. A
// fatal report never passes through it.
using WarningFilter = bool (*)(const char* text, long number);
void setWarningFilter(WarningFilter filter);

// Whether a fatal error ends the process as a crash (SIGABRT after the
// report and the stack on stderr) instead of with kFatalExitCode. A fuzzer
// reports a crash as a finding with its stack but takes an exit for the end
// of its run, so fuzz builds (ROVAN_LIBFUZZER) start with it on.
void setFatalEndsAsCrash(bool on);
bool fatalEndsAsCrash();
