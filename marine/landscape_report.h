// The fatal reports of the landscape's surfaces: a failed check names its
// source unit and line and the build date the reports have always carried,
// in the result-code form ("Error = APPERR_..." then the place) or the
// assertion form ("Assertion violated: <condition>, ...").
#pragma once

#include <cstdint>

// The date the landscape's reports give for their sources.
inline constexpr const char* kLandscapeBuildDate = "Jun 18 2001";

struct LandscapeSource {
    const char* unit;
    long line;
};

// reportHr(code, " File = <unit>, Line = #<line>, Date = <date> "): ends the
// program.
[[noreturn]] void landscapeFault(uint32_t code, LandscapeSource where);

// "Assertion violated: <condition>, File = <unit>, Line = #<line> Date =
// <date> " as a fatal report.
[[noreturn]] void landscapeAssertion(const char* condition, LandscapeSource where);
