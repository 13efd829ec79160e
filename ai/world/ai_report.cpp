// Building, logging and acting on the simulation's reports.
#include "ai/world/ai_report.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include <ctime>

#include "engine/warning_log.h"

namespace {


// A string_view made from a null pointer is undefined, so null becomes an empty view before
// anything is appended.
std::string_view orEmpty(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

// The tests run from the highest band down: 256 and 200 become warnings, 100 takes fatalExit, and
// 1, 0 or a negative severity falls through to fatalError.
void routeBySeverity(int severity, const std::string& text) {
    if (severity >= kAiSeverityWarning) {
        warning(text.c_str(), 0);
    } else if (severity >= 2) {
        fatalExit(text.c_str());
    } else {
        fatalError(text.c_str(), nullptr);
    }
}

}  // namespace

std::string formatAiReport(int code, int severity, const char* sourcePath, const char* version, int line,
                           const char* message, const char* text1, const char* text2) {
    // Read first, because the time calls and string allocations below may change errno.
    const int lastError = errno;
    const std::time_t seconds = std::time(nullptr);
    std::tm now{};
    localtime_r(&seconds, &now);
    char head[256];
    // tm counts years from 1900 and months from 0. The fields are not zero padded, so five past
    // nine prints as 9:5.
    std::snprintf(head, sizeof head, "[%d %d] %d-%d-%d %d:%d:%d ", severity, code, now.tm_year + 1900,
                  now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    char middle[64];
    std::snprintf(middle, sizeof middle, ":%d/%d/%X\n", line, code, static_cast<unsigned>(lastError));
    std::string text(head);
    text.append(orEmpty(version)).append("\n");
    text.append(orEmpty(sourcePath)).append(middle);
    text.append(orEmpty(message)).append(" ").append(orEmpty(text1)).append(" ").append(orEmpty(text2));
    return text;
}

// Keyed by the bare file name, so ai/world/bline.cpp and other/bline.cpp share one text; a path
// without a slash is its own name and null gives the empty name. Entries are never removed, which
// keeps the returned pointers valid.
const char* unitVersionOf(const char* sourcePath) {
    // Each unit's text is made once and kept: reports hold on to it.
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<const std::string>, std::less<>> texts;
    const std::string_view path = orEmpty(sourcePath);
    const size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::lock_guard<std::mutex> lock(guard);
    auto at = texts.find(name);
    if (at == texts.end())
        at = texts.emplace(std::string(name),
                           std::make_unique<const std::string>("$Id: " + std::string(name) + " 1.0 rovan $"))
                 .first;
    return at->second->c_str();
}

void aiReport(int code, int severity, const char* sourcePath, const char* version, int line,
              const char* message, const char* text1, const char* text2) {
    const std::string text = formatAiReport(code, severity, sourcePath, version, line, message, text1, text2);
    // A log that cannot be opened is skipped and the report still goes on. It is closed before
    // routing, since routing may end the program.
    if (std::FILE* log = std::fopen(kAiReportLog, "a")) {
        std::fputs(text.c_str(), log);
        std::fputc('\n', log);
        std::fclose(log);
    }
    routeBySeverity(severity, text);
}

// The macro expands here, so the logged path and line are this function's; the type name and value
// are what identify the bad id.
void reportInvalidId(const char* typeName, const std::string& value) {
    AI_REPORT(kCodeInvalidId, kAiSeverityFatal, "Invalid id", typeName, value.c_str());
}

// The longest text, (-2147483648), takes 13 characters and a terminator, so 16 suffice.
std::string integerIdText(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "(%d)", value);
    return text;
}

void reportInternalError(const char* number, int severity) {
    const std::string message = std::string("Internal error ") + number;
    AI_REPORT(0, severity, message.c_str(), "", "");
}
