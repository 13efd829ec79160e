// The session's picture set "esc" of the sample world, one per pixel mode
// ("COMMON\esc15.res", "COMMON\esc16.res"): a colour table, the sample
// sounds (the set is the first resource map a game loads with sound files,
// so it makes the sound table) with a named source for each, and the
// in-game pictures of the mode; and the start of a game's set "IND"
// ("IND15.res", "IND16.res") with the loading screen's pictures.
#pragma once

#include <string>

namespace testkit {

// Writes the four sets into `commonFolder`; false when a file cannot be
// written.
bool writeSessionSets(const std::string& commonFolder);

}  // namespace testkit
