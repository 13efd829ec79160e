// The landscape's two fatal report forms over the engine's reporters.
#include "marine/landscape_report.h"

#include <cstdlib>

#include "engine/dx_errors.h"

void landscapeFault(uint32_t code, LandscapeSource where) {
    reportHr(code, " File = %s, Line = #%ld, Date = %s ", where.unit, where.line, kLandscapeBuildDate);
    // reportHr returns only for a code of 0, which no caller passes.
    std::abort();
}

void landscapeAssertion(const char* condition, LandscapeSource where) {
    report(2, "Assertion violated: %s, File = %s, Line = #%ld Date = %s ", condition, where.unit, where.line,
           kLandscapeBuildDate);
    std::abort();
}
