// Fatal errors as crashes (engine/warning_log.h holds the fatal error).
#pragma once

// Whether a fatal error ends the process as a crash (SIGABRT after the
// report and the stack on stderr) instead of with kFatalExitCode. A fuzzer
// reports a crash as a finding with its stack but takes an exit for the end
// of its run, so fuzz builds (ROVAN_LIBFUZZER) start with it on.
void setFatalEndsAsCrash(bool on);
bool fatalEndsAsCrash();
