// The interpreter's message tables and its report path.
#include "scheme/scheme_messages.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Turns a message number and a severity into a line of text and hands it to the log stream, the
// callback or both. A report finds its entry by index, puts the severity letter and number in
// front, fills the "%s" places and, for a fatal severity, ends the program after both receivers
// have had the text. The formats are built in static buffers, and the log, callback and last
// severity are plain globals, so reports from two threads must not overlap.
std::FILE* schemeLog = stderr;

namespace {

// Every entry begins with its own number in three places, a blank, the text
// and a newline; the number guards against a table edited out of step.
const char* const kReportTable[kSchemeMessageCount] = {
    "  0 NULL dereference\n",
    "  1 Name %s is too long. Truncated.\n",
    "  2 Illegal Reference Conversion %s to %s\n",
    "  3 Corruption of the structure\n",
    "  4 Immediate object dereference\n",
    "  5 Memory leak!\n",
    "  6 Non-immediate object assignment\n",
    "  7 \n",
    "  8 \n",
    "  9 \n",
    " 10 Copy-constructor for SchemeCollectable called\n",
    " 11 \n",
    " 12 Scheme Stack is empty\n",
    " 13 \n",
    " 14 \n",
    " 15 \n",
    " 16 Supplimantary Info:\n",
    " 17 \n",
    " 18 \n",
    " 19 \n",
    " 20 Syntax error %s %s\n",
    " 21 Unsupported type %s\n",
    " 22 \n",
    " 23 \n",
    " 24 car of non-pair\n",
    " 25 cdr of non-pair\n",
    " 26 \n",
    " 27 \n",
    " 28 \n",
    " 29 \n",
    " 30 Illegal number of arguments for procedure %s\n",
    " 31 () as a form head\n",
    " 32 Unbound variable: %s\n",
    " 33 \n",
};

// The same number can mean something else here than in the report table: 10 is illegal arguments
// here and a copy-constructor call there. An entry's position is its number, and leaving one out
// would put a null pointer at the end for tableText to read through.
const char* const kEvalTable[kSchemeMessageCount] = {
    "  0 NULL dereference\n",
    "  1 Generic Scheme Exception\n",
    "  2 Illegal Reference Conversion %s to %s\n",
    "  3 Corruption of the structure\n",
    "  4 \n",
    "  5 \n",
    "  6 \n",
    "  7 \n",
    "  8 Can not open file %s\n",
    "  9 \n",
    " 10 Illegal arguments to %s\n",
    " 11 \n",
    " 12 \n",
    " 13 \n",
    " 14 \n",
    " 15 Non-%s argument to %s\n",
    " 16 Supplimantary Info:\n",
    " 17 Improper list supplied to %s\n",
    " 18 \n",
    " 19 \n",
    " 20 Syntax error %s %s\n",
    " 21 Unsupported type %s\n",
    " 22 \n",
    " 23 Index out of range in %s\n",
    " 24 \n",
    " 25 The last argument to apply is not a proper list\n",
    " 26 The closure has malformed argument list\n",
    " 27 Not enough arguments for closure\n",
    " 28 Extra arguments for closure\n",
    " 29 Illegal head %s\n",
    " 30 Illegal number of arguments for procedure %s\n",
    " 31 () as a form head\n",
    " 32 Unbound variable: %s\n",
    " 33 Illegal number of arguments for embedded procedure %s\n",
};

// Table texts are at most a line; the prefix adds 16 characters.
constexpr std::size_t kMaxTableText = 1024;
// With the lowest int as its number the severity prefix takes 20 characters, so 1024 + 20 + 1 for
// the terminator still fits these 1056 bytes.
constexpr std::size_t kFormatBuffer = kMaxTableText + 32;

SchemeErrorCallback errorCallback = nullptr;
int lastSeverity = 0;

// The text after the entry's leading number (from the blank on); a number
// that does not match the index is noted and the entry used all the same.
const char* tableText(const char* const* table, int number) {
    if (number < 0 || number >= kSchemeMessageCount) return "";
    const char* p = table[number];
    while (*p == ' ') ++p;
    int read = 0;
    while (*p >= '0' && *p <= '9') read = read * 10 + (*p++ - '0');
    if (read != number) std::fputs("MESSAGE TABLE CORRUPT!\n", stderr);
    // The blank after the number is kept and separates the text from the prefix: entry 12 ends up
    // as "**** F [012] Scheme Stack is empty" at severity 1.
    return p;
}

// The buffer must already hold a terminated string, since its end is found with strlen. A text
// over 1024 characters is cut, which also drops its newline.
void appendTableText(char* buffer, const char* text) {
    std::size_t used = std::strlen(buffer);
    std::size_t n = std::strlen(text);
    if (n > kMaxTableText) n = kMaxTableText;
    std::memcpy(buffer + used, text, n);
    buffer[used + n] = '\0';
}

void report(int number, int severity, const char* text1, const char* text2) {
    const char* format = formatSchemeMessage(number, severity);
    lastSeverity = severity;
    if (schemeLog || errorCallback) {
        // A null text counts as 6, the length of "(null)". For number 32 with "foo" the format has
        // 34 characters, so 34 + 3 + 6 + 20 = 63 bytes are set aside and 35 are used.
        std::size_t need =
            std::strlen(format) + (text1 ? std::strlen(text1) : 6) + (text2 ? std::strlen(text2) : 6) + 20;
        std::string filled(need, '\0');
        // The finished text is a local copy, so a callback that formats or reports another message
        // overwrites the static buffer but not the text it was given.
        filled.resize(fillSchemeMessage(filled.data(), need, format, text1, text2));
        if (schemeLog) {
            std::fwrite(filled.data(), 1, filled.size(), schemeLog);
            std::fflush(schemeLog);
        }
        if (errorCallback) errorCallback(number, severity, filled.c_str());
    }
    if (lastSeverity != 0 && lastSeverity <= kSeverityFatal) std::exit(-1);
}

}  // namespace

SchemeErrorCallback setSchemeErrorCallback(SchemeErrorCallback callback) {
    SchemeErrorCallback previous = errorCallback;
    errorCallback = callback;
    return previous;
}

// The thresholds are tested from the highest down, so 300 fails 768 and 512 and gives E.
char schemeSeverityLetter(int severity) {
    if (severity >= 768) return 'I';
    if (severity >= 512) return 'W';
    if (severity >= 256) return 'E';
    if (severity >= 1) return 'F';
    return '?';
}

const char* formatSchemeMessage(int number, int severity) {
    static char buffer[kFormatBuffer];
    std::snprintf(buffer, sizeof buffer, "**** %c [%03d]", schemeSeverityLetter(severity), number);
    appendTableText(buffer, tableText(kReportTable, number));
    return buffer;
}

const char* formatEvalMessage(int number) {
    static char buffer[kFormatBuffer];
    std::snprintf(buffer, sizeof buffer, "**** [%03d]", number);
    appendTableText(buffer, tableText(kEvalTable, number));
    return buffer;
}

std::size_t fillSchemeMessage(char* out, std::size_t size, const char* format, const char* text1,
                              const char* text2) {
    if (size == 0) return 0;
    const char* texts[2] = {text1, text2};
    int next = 0;
    std::size_t used = 0;
    // Characters that do not fit are dropped, keeping one byte for the terminator: with size 8,
    // "ab %s" and "xyzxyz" give "ab xyzx" and the result 7.
    auto put = [&](char c) {
        if (used + 1 < size) out[used++] = c;
    };
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            // Texts are copied without being scanned, so a "%s" inside one is printed as it
            // stands.
            const char* t = next < 2 ? texts[next] : nullptr;
            ++next;
            if (!t) t = "(null)";
            while (*t) put(*t++);
            ++p;
        } else {
            put(*p);
        }
    }
    out[used] = '\0';
    return used;
}

void schemeReport(int number, int severity) {
    report(number, severity, nullptr, nullptr);
}

void schemeReport1(int number, int severity, const char* text) {
    report(number, severity, text, nullptr);
}

void schemeReport2(int number, int severity, const char* text1, const char* text2) {
    report(number, severity, text1, text2);
}
