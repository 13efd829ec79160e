// The engine's reporting services: the warning log "warn.log", the numbered
// message table read from "mess.txt", and the fatal error that writes a
// report, runs the release chain and ends the process.
//
// The log is the only record of a fatal error: no dialog is shown. Every
// warning opens and closes the log, so its lines survive a crash.
#pragma once

#include <cstdio>

// Exit code of a process ended by a fatal error. Non-zero, so that whoever
// started the program sees the failure.
constexpr int kFatalExitCode = 1;

// Number of entries of the message table.
constexpr int kMessageCount = 1000;

// Appends "warning : <text> <number in lower-case hex>" to the log. A null
// text is written as "(null)". The number is the 32-bit word the callers
// pass; negative numbers appear in their two's-complement form.
void warning(const char* text, long number);

// False while warnings are dropped (no log), so that callers can skip
// formatting lines nobody keeps.
bool warningsLogged();

// Reports "\n<message 0>\n(<text><detail>)\n" through fatalExit.
[[noreturn]] void fatalError(const char* text, const char* detail = nullptr);

// Writes the fatal report (version, local time, message) to the log, runs the
// release chain and ends the process at once with kFatalExitCode; static
// destructors and exit handlers do not run. A fatal error raised while the
// release chain of an earlier one runs only writes its report and ends.
[[noreturn]] void fatalExit(const char* message);

// Entry `index` of the message table, or null for an empty entry or an index
// outside 0..999.
const char* messageText(int index);

// The version printed in fatal reports (cut to 63 characters).
void setVersionText(const char* text);

// Rebuilds the message table from "mess.txt" in the working folder. Runs once
// before the program's own code; tests call it again after writing a table.
void loadMessages();
// Rebuilds the table from an open stream (read to its end, not closed).
void loadMessages(std::FILE* file);

// Points the log at another file (empty or null: warnings are dropped). The
// log is "warn.log" in the working folder unless changed.
void setWarningLogName(const char* path);
