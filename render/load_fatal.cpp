// The fatal report of module files.
#include "render/load_fatal.h"

#include "engine/warning_log.h"

namespace {

// Routes load faults through one replaceable handler, which is never null because passing null to
// the setter reinstates the default.
void endProgram(const char* text, const char* detail) {
    fatalError(text, detail);
}

LoadFatalHandler handler = &endProgram;

}  // namespace

void setLoadFatalHandler(LoadFatalHandler h) {
    handler = h ? h : &endProgram;
}

void loadFatal(const char* text, const char* detail) {
    handler(text, detail);
}
