// The names a game on the sample world looks up in vain by design: writing
// them would change what the game does, so a test that lists the names a
// run missed passes over these and fails on any other.
#pragma once

#include <string>
#include <vector>

namespace testkit {

std::vector<std::string> namesMissingByDesign();

}  // namespace testkit
