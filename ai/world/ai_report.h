// The simulation's report routine. Every report is appended to "aimsg.log";
// then severity 200 and above goes on as an engine warning, 2 to 199 ends the
// program through the engine's fatal exit and 1 and below through its fatal
// error. Consistency failures are "Internal error " and a number unique to
// the place; invalid ids are "Invalid id" with the type's name and value.
#pragma once

#include <string>

constexpr int kAiSeverityFatalError = 1;
constexpr int kAiSeverityFatal = 100;
constexpr int kAiSeverityWarning = 200;
constexpr int kAiSeverityNotice = 256;

constexpr int kCodeInvalidId = 33;
constexpr int kCodeCannotOpen = 23;

constexpr const char* kAiReportLog = "aimsg.log";

// The report text: "[%d %d] %s %s\n%s:%d/%d/%X\n%s %s %s" with severity,
// code, local date and time, version text, source path, line, code, the
// system's last error, message and the two further texts. Null texts count
// as empty. The texts are data, never formats.
std::string formatAiReport(int code, int severity, const char* sourcePath, const char* version, int line,
                           const char* message, const char* text1, const char* text2);

void aiReport(int code, int severity, const char* sourcePath, const char* version, int line,
              const char* message, const char* text1, const char* text2);

// A unit's version text, its "$Id:" line: "$Id: <file name> 1.0 rovan $"
// for the source path `sourcePath`. The text lives as long as the program.
const char* unitVersionOf(const char* sourcePath);

// Reports from the unit the macro stands in, with its "$Id:" line.
#define AI_REPORT(code, severity, message, text1, text2) \
    aiReport((code), (severity), __FILE__, unitVersionOf(__FILE__), __LINE__, (message), (text1), (text2))

// "Invalid id" (code 33, severity 100) with the type's name and its value
// as printed text.
void reportInvalidId(const char* typeName, const std::string& value);
// The printed value of an integer id: "(%d)".
std::string integerIdText(int value);
// Reports a table id outside its table as "Invalid id" with the id type's
// name and its value; true when the id is valid.
template <class Id>
bool requireValidId(Id id) {
    if (id.isValid()) return true;
    reportInvalidId(Id::kTypeName, integerIdText(id.value));
    return false;
}
// "Internal error NNNN" (code 0) with the place's number text.
void reportInternalError(const char* number, int severity);
