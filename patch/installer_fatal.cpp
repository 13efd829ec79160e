// The installer's fatal error.
#include "patch/installer_fatal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "patch/installer_texts.h"

namespace {

// Ends the process on a fatal error: the codes, errno and message parts become one text, which
// goes to a replaceable sink before the exit.
void writeToErrorStream(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
}

InstallerMessageSink messageSink = writeToErrorStream;

}  // namespace

void setInstallerMessageSink(InstallerMessageSink sink) {
    // Null brings back the error stream, so `messageSink` stays callable.
    messageSink = sink ? sink : writeToErrorStream;
}

// The error is printed in hexadecimal: code 3, kind 1, error 13 begins "[3/1/D]". Null strings
// print as empty.
std::string formatInstallerFatal(int code, int kind, int error, const char* message, const char* argument,
                                 const char* extra) {
    auto text = [](const char* s) { return s ? s : ""; };
    const char* format = "[%d/%d/%X] \n%s %s %s";
    int size = std::snprintf(nullptr, 0, format, code, kind, static_cast<unsigned>(error), text(message),
                             text(argument), text(extra));
    if (size <= 0) return std::string();
    // One byte more than measured, for the terminator snprintf writes; the resize drops it.
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, code, kind, static_cast<unsigned>(error), text(message),
                  text(argument), text(extra));
    out.resize(static_cast<std::size_t>(size));
    return out;
}

void installerFatalError(int code, int kind, const char* message, const char* argument, const char* extra) {
    // Read first, because formatting or the sink may change errno.
    const int error = errno;
    messageSink(kFatalCaption, formatInstallerFatal(code, kind, error, message, argument, extra));
    // Nothing of the installer needs tidying: files are whole or untouched,
    // and other threads may be mid-way, so no exit handlers run.
    std::fflush(nullptr);
    // _Exit need not write out buffered streams, hence the flush before it.
    std::_Exit(kInstallerFatalExitCode);
}
