// Warning log, message table and fatal exit.
//
// Texts inside the program are Windows-1251; the log is read by people, so a
// line with non-ASCII bytes is converted to UTF-8 as it is written. All
// formatting goes into bounded buffers: an over-long text is cut, never
// written past its buffer.
#include "engine/warning_log.h"

#include "engine/fatal_crash.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/release_chain.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/text.h"

// The sanitizers' stack printer, when a sanitizer runtime is linked in.
extern "C" __attribute__((weak)) void __sanitizer_print_stack_trace();

namespace {

constexpr const char* kDefaultMessage = "Internal error, please contact ";
constexpr size_t kLogNameSize = 4096;
constexpr size_t kVersionSize = 64;  // 63 characters and the terminator
constexpr size_t kFatalMessageSize = 1032;
constexpr size_t kFatalReportSize = 1024;
constexpr size_t kMessageLineSize = 99;  // longest line read at once, newline included

// Constant-initialised, so warnings from other static initialisers work.
char logName[kLogNameSize] = "warn.log";
char versionText[kVersionSize] = "";
std::unique_ptr<char[]> messages[kMessageCount];
std::atomic<bool> fatalInProgress{false};
#ifdef ROVAN_LIBFUZZER
std::atomic<bool> fatalAsCrash{true};
#else
std::atomic<bool> fatalAsCrash{false};
#endif

std::unique_ptr<char[]> copyText(const char* text, size_t length) {
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), text, length);
    copy[length] = 0;
    return copy;
}

void copyBounded(char* dest, size_t size, const char* text) {
    std::snprintf(dest, size, "%s", text ? text : "");
}

bool isAscii(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

// One line of a text file as the Windows text mode gives it: CR LF becomes
// LF and Ctrl-Z ends the file. At most `size` characters, the newline
// included. Returns the length (0 at the end of the file).
size_t readTextLine(std::FILE* file, char* line, size_t size, bool& atEnd) {
    size_t n = 0;
    while (n < size && !atEnd) {
        int c = std::getc(file);
        if (c == EOF || c == 0x1a) {
            atEnd = true;
            break;
        }
        if (c == '\r') {
            int next = std::getc(file);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, file);
            }
        }
        line[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    return n;
}

// The quoted text of a message line, with its three-digit octal escapes
// decoded. A backslash without three characters after it on the line stands
// for itself.
std::string decodeMessage(const char* text, size_t length) {
    std::string out;
    size_t i = 0;
    while (i < length && text[i] != '"') {
        if (text[i] == '\\') {
            size_t rest = length - i - 1;
            if (rest > 0 && text[length - 1] == '\n') --rest;
            if (rest >= 3) {
                int code = (text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0');
                out.push_back(static_cast<char>(code & 0xff));
                i += 4;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

void resetMessages() {
    for (auto& message : messages) message.reset();
    for (int i = 0; i < 3; ++i) messages[i] = copyText(kDefaultMessage, std::strlen(kDefaultMessage));
}

// The table exists before the program's own code runs.
struct MessageTableLoader {
    MessageTableLoader() { loadMessages(); }
} messageTableLoader;

// The files the readers below refuse for their size are said in the log.
void logOversizeFile(const char* text) {
    warning(text, 0);
}
struct OversizeReportInstaller {
    OversizeReportInstaller() { platform::setOversizeFileReport(logOversizeFile); }
} oversizeReportInstaller;

}  // namespace

bool warningsLogged() {
    return logName[0] != 0;
}

namespace {

void writeWarningLine(const char* text, long number);

}  // namespace

void warning(const char* text, long number) {
    writeWarningLine(text, number);
}

namespace {

void writeWarningLine(const char* text, long number) {
    if (logName[0] == 0) return;
    if (!text) text = "(null)";
    std::FILE* log = platform::openFile(logName, "ab");
    if (!log) return;
    std::fputs("warning : ", log);
    size_t length = std::strlen(text);
    if (isAscii(text, length)) {
        std::fwrite(text, 1, length, log);
    } else {
        std::string utf8 = platform::cp1251ToUtf8(std::string_view(text, length));
        std::fwrite(utf8.data(), 1, utf8.size(), log);
    }
    // The callers pass 32-bit words; print them as such on any word size.
    std::fprintf(log, " %lx\n", static_cast<unsigned long>(static_cast<uint32_t>(number)));
    std::fclose(log);
}

}  // namespace

void fatalError(const char* text, const char* detail) {
    char message[kFatalMessageSize];
    const char* head = messages[0] ? messages[0].get() : "";
    std::snprintf(message, sizeof message, "\n%s\n(%s%s)\n", head, text ? text : "(null)",
                  detail ? detail : "");
    fatalExit(message);
}

void fatalExit(const char* message) {
    platform::LocalTime now = platform::localTime();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d-%02d-%02d %02d:%02d", now.day, now.month, now.year % 100,
                  now.hour, now.minute);
    char report[kFatalReportSize];
    std::snprintf(report, sizeof report, "\n\n\tv %s (%s) %s", versionText, stamp,
                  message ? message : "(null)");
    writeWarningLine(report, 0);
    // A fatal error inside a release step ends the process without starting
    // the chain again.
    if (!fatalInProgress.exchange(true)) runReleaseChain();
    std::fflush(stdout);
    std::fflush(stderr);
    if (fatalAsCrash.load()) {
        std::fprintf(stderr, "fatal error:%s\n", report);
        if (__sanitizer_print_stack_trace) __sanitizer_print_stack_trace();
        std::abort();
    }
    std::_Exit(kFatalExitCode);
}

void setFatalEndsAsCrash(bool on) {
    fatalAsCrash.store(on);
}

bool fatalEndsAsCrash() {
    return fatalAsCrash.load();
}

const char* messageText(int index) {
    if (index < 0 || index >= kMessageCount) return nullptr;
    return messages[index].get();
}

void setVersionText(const char* text) {
    copyBounded(versionText, sizeof versionText, text);
}

void setWarningLogName(const char* path) {
    copyBounded(logName, sizeof logName, path);
}

void loadMessages() {
    std::FILE* file = platform::openFile("mess.txt", "rb");
    if (!file) {
        resetMessages();
        return;
    }
    loadMessages(file);
    std::fclose(file);
}

void loadMessages(std::FILE* file) {
    resetMessages();
    if (!file) return;
    char line[kMessageLineSize];
    bool atEnd = false;
    for (int entry = 0; entry < kMessageCount && !atEnd; ++entry) {
        const char* quote = nullptr;
        size_t length = 0;
        while (!quote && !atEnd) {
            length = readTextLine(file, line, sizeof line, atEnd);
            quote = static_cast<const char*>(std::memchr(line, '"', length));
        }
        if (!quote) break;
        const char* start = quote + 1;
        std::string text = decodeMessage(start, length - static_cast<size_t>(start - line));
        messages[entry] = copyText(text.data(), text.size());
    }
}
