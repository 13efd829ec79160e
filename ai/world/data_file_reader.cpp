// Data files: opening, walking, typed elements and the faults that end a
// load.
#include "ai/world/data_file_reader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_port.h"
#include "scheme/scheme_reader.h"
#include "scheme/scheme_string.h"

namespace {


// Thrown from a fault to the start of the running step; never leaves this
// library.
struct DataFaultUnwind {
    // Held by value, so the texts outlive the entries and strings that the unwinding destroys.
    DataFault fault;
};

// A count rather than a flag, so that leaving a nested step does not make the outer one look
// finished.
int runningSteps = 0;

struct StepScope {
    StepScope() { ++runningSteps; }
    ~StepScope() { --runningSteps; }
};

void report(const DataFault& f) {
    aiReport(f.code, f.severity, f.sourcePath, f.version, f.line, f.message.c_str(), f.text1.c_str(),
             f.text2.c_str());
}

// The element at position n and whether the list reaches it.
SchemeRef elementAt(const SchemeRef& list, int n, bool& present) {
    // `present` tells a missing element from one that is there but null, since both come back as a
    // null reference. In a list of two, n = 2 follows both cdrs, finds no Pair and clears
    // `present`.
    SchemeRef rest = list;
    for (int i = 0; i < n && rest.type() == kTypePair; ++i)
        rest = static_cast<const SchemePair*>(rest.object())->cdr();
    present = rest.type() == kTypePair;
    return present ? static_cast<const SchemePair*>(rest.object())->car() : SchemeRef();
}

}  // namespace

void raiseDataFault(DataFault fault) {
    // Throws only while a step is there to catch it; without one, the exception would have no
    // handler for this type.
    if (runningSteps > 0) throw DataFaultUnwind{std::move(fault)};
    report(fault);
    // Every fault is of a severity that ends the program in the report.
    std::abort();
}

void runDataStep(const std::function<void()>& step) {
    // The report waits until the step has unwound, so the step's local objects are already
    // destroyed when the program ends.
    std::optional<DataFault> fault = tryDataStep(step);
    if (!fault) return;
    report(*fault);
    std::abort();
}

std::optional<DataFault> tryDataStep(const std::function<void()>& step) {
    try {
        // The scope lies inside the try block, so the count is back down before the handler runs.
        // Exceptions of other types pass through to the caller, also lowering the count on their
        // way.
        StepScope scope;
        step();
    } catch (DataFaultUnwind& unwind) {
        return std::move(unwind.fault);
    }
    return std::nullopt;
}

const char* schemeTextOf(const SchemeRef& value) {
    if (value.type() == kTypeString) return static_cast<const SchemeString*>(value.object())->c_str();
    if (value.type() == kTypeIdentifier) return static_cast<const SchemeIdentifier*>(value.object())->name();
    return nullptr;
}

std::string interpreterMessageText(int number, int severity, const char* text1, const char* text2) {
    const char* format = formatSchemeMessage(number, severity);
    std::string filled(
        std::strlen(format) + (text1 ? std::strlen(text1) : 6) + (text2 ? std::strlen(text2) : 6) + 20, '\0');
    // The buffer was sized for the format, both texts and some spare room; here it is cut to the
    // length the fill returned. Line ends are then stripped because the text is placed inside a
    // longer report.
    filled.resize(fillSchemeMessage(filled.data(), filled.size(), format, text1, text2));
    while (!filled.empty() && (filled.back() == '\n' || filled.back() == '\r')) filled.pop_back();
    return filled;
}

int32_t truncateToInt32(double value) {
    // Not-a-number fails both comparisons below and would reach the cast, whose result is
    // undefined for it. The range tests come before the cast for the same reason: 3e9 gives
    // 2147483647, while -2.7 gives -2.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

std::optional<DataFile> readDataFileIfPresent(const std::string& path, const std::string& shownName) {
    SchemePortPtr port = makeFilePort(path.c_str(), kPortRead);
    // Checked before reading, so that an absent file is an empty optional and not a DataFile with
    // some datum in it.
    if (port->openFailed()) return std::nullopt;
    return DataFile{shownName, readDatum(schemeKernel(), port)};
}

DataFile readDataFile(const std::string& path, const std::string& shownName) {
    std::optional<DataFile> file = readDataFileIfPresent(path, shownName);
    // The fault does not return, so the dereference below is reached only with a file in hand.
    if (!file) DATA_FAULT(kCodeCannotOpen, kAiSeverityFatal, "Cannot open", shownName, "");
    return std::move(*file);
}

void forEachListElement(const SchemeRef& list, const std::function<void(const SchemeRef&, int)>& visit) {
    SchemeRef rest = list;
    for (int i = 0; rest.type() == kTypePair; ++i) {
        // Held apart from `rest`, which moves on.
        const SchemeRef element = static_cast<const SchemePair*>(rest.object())->car();
        // Taken before the visit, so a visitor that changes this pair's cdr does not redirect the
        // walk.
        SchemeRef next = static_cast<const SchemePair*>(rest.object())->cdr();
        visit(element, i);
        rest = std::move(next);
    }
}

DataEntry::DataEntry(std::string file, std::string label, SchemeRef list)
    : file_(std::move(file)), label_(std::move(label)), list_(std::move(list)) {}

// Drops the presence flag: a null result may be a null element or the end of the list, and `has`
// tells which.
SchemeRef DataEntry::operator[](int n) const {
    bool present = false;
    return elementAt(list_, n, present);
}

bool DataEntry::has(int n) const {
    bool present = false;
    elementAt(list_, n, present);
    return present;
}

void DataEntry::requireElements(int count, const char* names) const {
    // A list has no gaps, so finding the last required element proves that the earlier ones are
    // there too.
    if (count <= 0 || has(count - 1)) return;
    // The name of the first element that is missing.
    int first = 0;
    while (has(first)) ++first;
    // Walks `names` to the word at position `first`. With names "kind x y", count 3 and a list of
    // one element, `first` is 1 and the fault names "x".
    std::string name;
    const char* p = names;
    for (int i = 0; *p && i <= first; ++i) {
        while (*p == ' ') ++p;
        const char* end = p;
        while (*end && *end != ' ') ++end;
        name.assign(p, end);
        p = end;
    }
    missing(name.c_str());
}

DataEntry DataEntry::item(const SchemeRef& value, const std::string& what, const char* element) const {
    // Only a Pair passes, so an empty list is refused here although `list` accepts one.
    if (value.type() != kTypePair) wrongType(value, SchemePair::kTypeName, element);
    // Labels grow with the nesting: an item "slot 2" of the entry "parking" is labelled "parking,
    // slot 2", and its faults show the whole path.
    return DataEntry(file_, label_ + ", " + what, value);
}

std::string DataEntry::where(const char* element) const {
    std::string text = file_;
    text.append(", ").append(label_);
    // A null or empty element name leaves the text at file and label, which is the whole entry.
    if (element && *element) text.append(", element ").append(element);
    return text;
}

void DataEntry::missing(const char* element) const {
    // The macro records this unit's source line, not that of the reader that asked, so the `where`
    // text is what leads to the bad element.
    DATA_FAULT(kMsgNullDereference, kAiSeverityFatalError,
               interpreterMessageText(kMsgNullDereference, kSeverityFatal, nullptr, nullptr), where(element),
               "");
}

void DataEntry::wrongType(const SchemeRef& value, const char* expected, const char* element) const {
    // The actual type goes first and the expected one second, which gives the order "Number to
    // String" in the message.
    DATA_FAULT(kMsgIllegalConversion, kAiSeverityFatalError,
               interpreterMessageText(kMsgIllegalConversion, kSeverityFatal, value.typeName(), expected),
               where(element), "");
}

double DataEntry::numberValue(const SchemeRef& value, const char* name) const {
    // This check must precede the cast below, which verifies nothing itself; `wrongType` does not
    // return.
    if (value.type() != kTypeNumber) wrongType(value, SchemeNumber::kTypeName, name);
    return static_cast<const SchemeNumber*>(value.object())->asDouble();
}

int32_t DataEntry::integerValue(const SchemeRef& value, const char* name) const {
    // Called for its type check alone; the value is then taken from the number's own integer form,
    // not from the double. The narrowing cast does not clamp as `truncateToInt32` does.
    numberValue(value, name);
    return static_cast<int32_t>(static_cast<const SchemeNumber*>(value.object())->asInteger());
}

std::string DataEntry::stringValue(const SchemeRef& value, const char* name) const {
    // Stricter than `text`: an Identifier is refused here.
    if (value.type() != kTypeString) wrongType(value, SchemeString::kTypeName, name);
    return static_cast<const SchemeString*>(value.object())->text();
}

SchemeRef DataEntry::identifierValue(const SchemeRef& value, const char* name) const {
    if (value.type() != kTypeIdentifier) wrongType(value, SchemeIdentifier::kTypeName, name);
    return value;
}

double DataEntry::number(int n, const char* name) const {
    bool present = false;
    const SchemeRef value = elementAt(list_, n, present);
    // Presence is tested before type, so a short list is reported as a missing element and not as
    // a wrong conversion. The other positional getters keep this order.
    if (!present) missing(name);
    return numberValue(value, name);
}

int32_t DataEntry::integer(int n, const char* name) const {
    bool present = false;
    const SchemeRef value = elementAt(list_, n, present);
    if (!present) missing(name);
    return integerValue(value, name);
}

std::string DataEntry::text(int n, const char* name) const {
    bool present = false;
    const SchemeRef value = elementAt(list_, n, present);
    if (!present) missing(name);
    const char* text = schemeTextOf(value);
    // The report names String as the expected type, though an Identifier would have passed as
    // well.
    if (!text) wrongType(value, SchemeString::kTypeName, name);
    // Copied into the returned string while `value` still holds the object the pointer came from.
    return text;
}

std::string DataEntry::string(int n, const char* name) const {
    bool present = false;
    const SchemeRef value = elementAt(list_, n, present);
    if (!present) missing(name);
    return stringValue(value, name);
}

SchemeRef DataEntry::identifier(int n, const char* name) const {
    bool present = false;
    const SchemeRef value = elementAt(list_, n, present);
    if (!present) missing(name);
    return identifierValue(value, name);
}

SchemeRef DataEntry::list(int n, const char* name) const {
    bool present = false;
    const SchemeRef value = elementAt(list_, n, present);
    if (!present) missing(name);
    // An empty list that is present passes, but an absent element does not: at position 1, (a ())
    // yields the empty list and (a) is a fault.
    if (!value.isNull() && value.type() != kTypePair) wrongType(value, SchemePair::kTypeName, name);
    return value;
}
