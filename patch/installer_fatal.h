// The installer's fatal error: a message box with the code, the kind and
// the system's error number, then the end of the process with exit code
// 255 (the -1 of the installer's callers).
#pragma once

#include <string>

constexpr int kInstallerFatalExitCode = 255;

// Codes and kinds of the fatal errors.
constexpr int kFatalListUnreadableForSpace = 222;  // kind 1
constexpr int kFatalListUnreadableForCopy = 308;   // kind 1
constexpr int kFatalCannotCreateFolder = 340;      // kind 2
constexpr int kFatalCannotCopy = 368;              // kind 3
// A line of the copy list that would reach outside the game folder, or is
// too long to be a name: refused before anything is copied.
constexpr int kFatalListLineRefused = 224;  // kind 4
// The journal that keeps the old files cannot be written in the patch
// folder: nothing is copied without it.
constexpr int kFatalJournalUnwritable = 226;  // kind 5
// The patch description is cut or damaged: refused before anything is
// copied rather than recorded in part.
constexpr int kFatalDescriptionNotWhole = 228;  // kind 6
// A cancelled installation could not be put back whole.
constexpr int kFatalNotPutBack = 230;  // kind 7

// Where the message box goes: the program installs its dialog's box; the
// default writes "[caption] text" to the standard error.
using InstallerMessageSink = void (*)(const std::string& caption, const std::string& text);
void setInstallerMessageSink(InstallerMessageSink sink);

// "[%d/%d/%X] \n%s %s %s": code, kind, the error number, message,
// argument and extra text.
std::string formatInstallerFatal(int code, int kind, int error, const char* message, const char* argument,
                                 const char* extra);

// Shows the formatted error (with errno as it stands at the call) under the
// caption "Fatal Error" and ends the process. Callable from any thread.
[[noreturn]] void installerFatalError(int code, int kind, const char* message, const char* argument,
                                      const char* extra);
