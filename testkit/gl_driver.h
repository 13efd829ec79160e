// GL tests run on Mesa's software driver, which SDL loads when it makes a
// context and unloads when video stops. Blocks the driver keeps for the life
// of the process are then reported by the leak checker with the addresses of
// a library that is gone, so no suppression can name them. Keeping the
// driver loaded until exit lets the system-library suppressions apply.
#pragma once

namespace testkit {

// Call after a GL context exists: every loaded DRI driver stays loaded.
void keepGlDriverLoaded();

}  // namespace testkit
