// The sample world that `make run` plays: a folder of settings and data files
// made by the same writers the tests use, since the game ships no data.
#pragma once

#include <string>

namespace testkit {

// Writes the sample world into `folder` (created when missing); files already
// there are replaced. False when a file cannot be written.
bool writeSampleWorld(const std::string& folder);

}  // namespace testkit
