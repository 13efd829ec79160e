// The sample world's start-up file "init.sch", which the interpreter's
// kernel reads when it is built: the kernel's start-up definitions (the
// list procedures, the macro expander every later top-level form passes
// through, with let, let*, letrec, cond, and, or, when and unless), and a
// first reading of the data files the simulation reads next, each counted
// entry by entry.
#pragma once

#include <string>

namespace testkit {

inline constexpr const char* kSampleInitFile = "init.sch";

// What the start-up file leaves in the kernel's interaction environment
// for a look from outside: an association list of each data file read with
// its count of entries, and a list of (file fault) for the entries that are
// no list.
inline constexpr const char* kStartUpDataName = "start-up-data";
inline constexpr const char* kStartUpFaultsName = "start-up-faults";

// The text of "init.sch".
std::string sampleInitFileText();

// Writes it into `folder`; false when it cannot be written.
bool writeSampleInitFile(const std::string& folder);

}  // namespace testkit
