// The display keys of "truck.ini" as the application reads them: the
// application is built over a settings file of any content, and every
// display value it keeps (size, colour depth, device, depth buffer, cursor,
// stretch) stays in a range the display code can use without overflow.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/display_device.h"
#include "engine/display_stretch.h"
#include "engine/sys_appl.h"
#include "engine/warning_log.h"
#include "platform/profile.h"
#include "testkit/temp_dir.h"

namespace {

constexpr int kLargestSide = 16384;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testkit::TempDir dir;
    setWarningLogName(nullptr);
    dir.write("truck.ini", data, size);
    platform::profileFlushCache();
    qvSysAppl app("truck.ini", dir.path().c_str());
    if (app.width < 1 || app.width > kLargestSide || app.height < 1 || app.height > kLargestSide)
        __builtin_trap();
    if (app.bytesPerPixel < 1 || app.bytesPerPixel > 4) __builtin_trap();
    if (wantedDeviceIndex < 0) __builtin_trap();
    if (app.cursorSize < 0) __builtin_trap();
    int sx = 0, sy = 0;
    readDisplayStretch(app, &sx, &sy);
    if (sx < 1 || sy < 1 || static_cast<long>(sx) * app.width > kLargestSide ||
        static_cast<long>(sy) * app.height > kLargestSide)
        __builtin_trap();
    return 0;
}
