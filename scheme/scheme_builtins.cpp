// The builtins' shared convention and their registration.
#include "scheme/scheme_builtins.h"

#include <cstring>

#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_number.h"

namespace {

// Expands the header's name lists into tables of names and handlers and binds them in a kernel's
// environment. The handlers receive their arguments in a vector whose element 0 is the called
// procedure; the `takeArgs` overloads check its length and unpack the rest.
struct BuiltinEntry {
    const char* name;
    EmbeddedHandler handler;
};

#define SCHEME_BUILTIN_ENTRY(name, handler) {name, &schemebuiltins::handler},
const BuiltinEntry kBuiltins[] = {SCHEME_BUILTINS(SCHEME_BUILTIN_ENTRY)};
const BuiltinEntry kInstallerBuiltins[] = {SCHEME_INSTALLER_BUILTINS(SCHEME_BUILTIN_ENTRY)};
#undef SCHEME_BUILTIN_ENTRY

bool countIs(SchemeKernel& kernel, const std::vector<SchemeRef>& values, std::size_t count,
             const char* name) {
    // Element 0 is not an argument, so a two-argument builtin needs three values.
    if (values.size() == count + 1) return true;
    evalError(kernel, kEvalBuiltinArgumentCount, name);
    return false;
}

}  // namespace

namespace schemebuiltins {

// Falls back to an empty string when there is no element 0 or it is not a closure.
const char* calledName(const Values& values) {
    return values.empty()                          ? ""
           : values[0].typeFlags() == kTypeClosure ? values[0].object()->printedName()
                                                   : "";
}

// The caller must have checked that `number` is a Number, as the cast does not. For size 5, index
// 4 is returned as is, while 5 and -1 both give -1.
long indexInto(const SchemeRef& number, std::size_t size) {
    int64_t index = static_cast<const SchemeNumber*>(number.object())->asInteger();
    if (index < 0 || static_cast<uint64_t>(index) >= size) return -1;
    return static_cast<long>(index);
}

}  // namespace schemebuiltins

// On a wrong count the outputs stay untouched, here and in the other overloads.
int takeArgs(SchemeKernel& kernel, const std::vector<SchemeRef>& values, SchemeRef& a, const char* name) {
    if (!countIs(kernel, values, 1, name)) return 1;
    a = values[1];
    return 0;
}

int takeArgs(SchemeKernel& kernel, const std::vector<SchemeRef>& values, SchemeRef& a, SchemeRef& b,
             const char* name) {
    if (!countIs(kernel, values, 2, name)) return 1;
    a = values[1];
    b = values[2];
    return 0;
}

int takeArgs(SchemeKernel& kernel, const std::vector<SchemeRef>& values, SchemeRef& a, SchemeRef& b,
             SchemeRef& c, const char* name) {
    if (!countIs(kernel, values, 3, name)) return 1;
    a = values[1];
    b = values[2];
    c = values[3];
    return 0;
}

// Leaves out the installer's extra entries.
int schemeBuiltinCount() {
    return static_cast<int>(sizeof kBuiltins / sizeof kBuiltins[0]);
}

void registerSchemeBuiltins(SchemeKernel& kernel, const SchemeRef& environment, SchemeBuiltinSet set) {
    for (const BuiltinEntry& entry : kBuiltins) {
        kernel.defineEmbedded(environment, entry.name, entry.handler);
        // Compares the text of the names, not their addresses. The extras land between ">=" and
        // "+", so renaming that table entry without the constant would leave them unbound.
        if (set == SchemeBuiltinSet::Installer && std::strcmp(entry.name, kInstallerBuiltinsAfter) == 0) {
            for (const BuiltinEntry& extra : kInstallerBuiltins)
                kernel.defineEmbedded(environment, extra.name, extra.handler);
        }
    }
}
