// The interpreter's numbered messages: two tables of 34 texts, the report
// path (log stream, error callback, end of the program at severity 1) and
// the formatting shared with the evaluator's error reports.
#pragma once

#include <cstdio>

// Number of entries in each message table.
constexpr int kSchemeMessageCount = 34;

// Report-table numbers the interpreter itself reports.
enum SchemeMessage {
    kMsgNullDereference = 0,
    kMsgIllegalConversion = 2,
    kMsgImmediateDereference = 4,
    kMsgMemoryLeak = 5,
    kMsgNonImmediateAssignment = 6,
    kMsgStackEmpty = 12,
    kMsgSyntaxError = 20,
    kMsgUnsupportedType = 21,
};

// Evaluation-table numbers (reported through `evalError`).
enum SchemeEvalMessage {
    kEvalGenericException = 1,
    kEvalCannotOpenFile = 8,
    kEvalIllegalArguments = 10,
    kEvalNonTypeArgument = 15,
    kEvalImproperList = 17,
    kEvalSyntaxError = 20,
    kEvalUnsupportedType = 21,
    kEvalIndexOutOfRange = 23,
    kEvalApplyImproperList = 25,
    kEvalMalformedArguments = 26,
    kEvalNotEnoughArguments = 27,
    kEvalExtraArguments = 28,
    kEvalIllegalHead = 29,
    kEvalNullHead = 31,
    kEvalUnboundVariable = 32,
    kEvalBuiltinArgumentCount = 33,
};

// Severities the interpreter uses; letters: I from 768, W from 512, E from
// 256, F from 1, ? for 0 and below.
constexpr int kSeverityFatal = 1;
constexpr int kSeverityError = 256;
constexpr int kSeverityInformation = 768;

using SchemeErrorCallback = int (*)(int number, int severity, const char* text);

// Where reports are logged; standard error at start, null turns logging off.
extern std::FILE* schemeLog;

// Installs the error callback (null removes it) and returns the previous one.
SchemeErrorCallback setSchemeErrorCallback(SchemeErrorCallback callback);

// Report a message of the report table with none, one or two texts for its
// "%s" places. A severity of 1 or below (but not 0) ends the program with
// exit code -1 after the message is logged and passed to the callback.
void schemeReport(int number, int severity);
void schemeReport1(int number, int severity, const char* text);
void schemeReport2(int number, int severity, const char* text1, const char* text2);

// The printf format of a report-table message ("**** %c [%03d]" and the
// text) and of an evaluation-table message ("**** [%03d]" and the text).
// Each returns a static buffer that the next call of the same function
// overwrites. A number outside the tables gives an empty text.
const char* formatSchemeMessage(int number, int severity);
const char* formatEvalMessage(int number);

// The severity letter of a report.
char schemeSeverityLetter(int severity);

// Fills one of the message formats with up to two texts. Only "%s" places
// are filled (a stray conversion in a table text is written as it stands),
// and a null text prints as "(null)".
std::size_t fillSchemeMessage(char* out, std::size_t size, const char* format, const char* text1,
                              const char* text2);
