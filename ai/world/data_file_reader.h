// Reading the simulation's data files. Each file is one datum of the
// interpreter's reader: a list of entries, and every entry a list whose
// elements are read by position.
//
// A fault in a file (an element missing or of the wrong type, a name that
// names nothing, a value outside its set) ends the program with one report
// that names the file, the entry and the element. While a load step runs
// (`runDataStep`), a fault unwinds the step to its start and is reported
// there, so no half-built record is ever kept and no reader goes on with a
// value it could not read; `tryDataStep` hands the fault back instead, for
// tests and for the fuzzing of the readers. Outside a step a fault is
// reported where it is raised.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ai/world/ai_report.h"
#include "scheme/scheme_ref.h"

// A report that ends the program, as the reader raised it.
struct DataFault {
    int code = 0;
    int severity = kAiSeverityFatalError;
    std::string message;
    std::string text1;
    std::string text2;
    const char* sourcePath = "";
    const char* version = "";
    int line = 0;
};

// Hands the fault to the running step, or reports it when no step runs.
[[noreturn]] void raiseDataFault(DataFault fault);

// Raises a fault from the unit the macro stands in, with its "$Id:" line.
#define DATA_FAULT(code, severity, message, text1, text2)                                     \
    raiseDataFault(DataFault{(code), (severity), (message), (text1), (text2), __FILE__, \
                             unitVersionOf(__FILE__), __LINE__})

// Runs a load step; a fault raised inside it is reported (the program
// ends).
void runDataStep(const std::function<void()>& step);
// Runs a load step; a fault raised inside it ends the step and is returned.
std::optional<DataFault> tryDataStep(const std::function<void()>& step);

// The text of a String or an Identifier; null for any other value.
const char* schemeTextOf(const SchemeRef& value);

// The interpreter's text of its message `number` ("**** F [002] Illegal
// Reference Conversion Number to String"), the way the interpreter reports
// a value it cannot use.
std::string interpreterMessageText(int number, int severity, const char* text1, const char* text2);

// A double as an int, truncated toward zero; beyond the int's range the
// nearest end, not-a-number 0.
int32_t truncateToInt32(double value);

// The first datum of a data file. The file is opened as the interpreter
// opens files (scrambled ones are read plain). `shownName` is the name
// reports give.
struct DataFile {
    std::string name;
    SchemeRef datum;
};
// A file that cannot be opened is "Cannot open" with the shown name (code
// 23, severity 100).
DataFile readDataFile(const std::string& path, const std::string& shownName);
// Nothing for a file that cannot be opened.
std::optional<DataFile> readDataFileIfPresent(const std::string& path, const std::string& shownName);

// Calls `visit` with every element of a list and its position, until the
// first cdr that is not a Pair.
void forEachListElement(const SchemeRef& list, const std::function<void(const SchemeRef&, int)>& visit);

// One entry of a data file being read: its elements by position, each
// checked for presence and type. A fault names the file, the entry's label
// and the element's name.
class DataEntry {
public:
    DataEntry(std::string file, std::string label, SchemeRef list);

    const std::string& file() const { return file_; }
    const std::string& label() const { return label_; }
    const SchemeRef& list() const { return list_; }

    // Element n (from 0), or the null reference past the end of the list.
    SchemeRef operator[](int n) const;
    // Whether the list has an element n.
    bool has(int n) const;
    // Refuses an entry with fewer than `count` elements; `names` lists the
    // elements' names, one per element, separated by blanks.
    void requireElements(int count, const char* names) const;

    // Required elements of one type; a missing one is the interpreter's
    // "NULL dereference", one of another type its "Illegal Reference
    // Conversion" (both severity 1).
    double number(int n, const char* name) const;
    // A Number's real part truncated toward zero, kept in 32 bits.
    int32_t integer(int n, const char* name) const;
    // The text of a String or an Identifier.
    std::string text(int n, const char* name) const;
    // The text of a String.
    std::string string(int n, const char* name) const;
    SchemeRef identifier(int n, const char* name) const;
    // A Pair or the empty list.
    SchemeRef list(int n, const char* name) const;

    // The same checks for a value found inside the element (a name in a
    // list of names).
    double numberValue(const SchemeRef& value, const char* name) const;
    int32_t integerValue(const SchemeRef& value, const char* name) const;
    std::string stringValue(const SchemeRef& value, const char* name) const;
    SchemeRef identifierValue(const SchemeRef& value, const char* name) const;

    // A list found inside the entry (a slot of a parking, a level of a
    // resource) as an entry of its own, labelled "<label>, <what>"; a value
    // that is no list is refused as the element `element`.
    DataEntry item(const SchemeRef& value, const std::string& what, const char* element) const;

    // "game.cnf, (forsale), element N": where a fault lies.
    std::string where(const char* element) const;
    [[noreturn]] void missing(const char* element) const;
    [[noreturn]] void wrongType(const SchemeRef& value, const char* expected, const char* element) const;

private:
    std::string file_;
    std::string label_;
    SchemeRef list_;
};
