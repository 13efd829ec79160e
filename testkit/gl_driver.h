// GL tests run on Mesa's software driver, which SDL loads when it makes a
// context and unloads when video stops. Blocks the driver keeps for the life
// of the process are then reported by the leak checker with the addresses of
// a library that is gone, so no suppression can name them. Keeping the
// driver loaded until exit lets the system-library suppressions apply.
#pragma once

struct DisplayFormat;

namespace testkit {

// Call after a GL context exists: every loaded DRI driver stays loaded.
void keepGlDriverLoaded();

// What the pictures see of a 16-bit GL device: a 5-6-5 display that takes
// 5-6-5, 5-5-5 and 4-4-4-4 textures (for `setDisplayFormatSource`).
DisplayFormat glDeviceFormat();

}  // namespace testkit
