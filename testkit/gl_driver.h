// GL tests run on Mesa's software driver, which SDL loads when it makes a
// context and unloads when video stops. Blocks the driver keeps for the life
// of the process are then reported by the leak checker with the addresses of
// a library that is gone, so no suppression can name them. Keeping the
// driver loaded until exit lets the system-library suppressions apply.
//
// GL tests draw into a hidden window on SDL's offscreen driver, which needs
// no display: `offscreenGlWindow` makes one and keeps the driver loaded.
#pragma once

#include <memory>

struct DisplayFormat;

namespace platform {
class Window;
}

namespace testkit {

// Call after a GL context exists: every loaded DRI driver stays loaded.
void keepGlDriverLoaded();

// A hidden window of the given client size on SDL's offscreen driver, with a
// GL context when the driver gives one (`hasOpenGl`); null when no window
// can be made (the reason in `platform::lastError()`).
std::unique_ptr<platform::Window> offscreenGlWindow(int width, int height);

// What the pictures see of a 16-bit GL device: a 5-6-5 display that takes
// 5-6-5, 5-5-5 and 4-4-4-4 textures (for `setDisplayFormatSource`).
DisplayFormat glDeviceFormat();

}  // namespace testkit
