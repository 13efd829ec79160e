// The reader of ".\kmjin.ini" over arbitrary file contents: a fault of the
// file is reported, never a crash, and every binding read names a control.
#include <cstddef>
#include <cstdint>
#include <string>

#include "physics/tech_values.h"
#include "platform/fs.h"
#include "testkit/temp_dir.h"
#include "viewer/device_sections.h"

namespace {

// Every input is read from the same file in a folder of its own.
testkit::TempDir& folder() {
    static testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    return dir;
}

bool validBinding(ControlCode code) {
    return code == kNoControl || isSlotCode(code);
}

bool validAxis(int32_t entry) {
    return entry == kNoAxis || (entry >= kJoystickAxisFirst && entry < kAxisInputCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A number list with a stray word is reported and read on.
    techErrorCallback = [](const char*) {};
    folder().write("kmjin.ini", data, size);
    std::string fault;
    loadDeviceSections(&fault);
    if (deviceSections.size() > 3 + 13) __builtin_trap();
    for (const DeviceSection& s : deviceSections) {
        const InputDeviceConfig& c = s.config;
        if (c.name[kConfigNameSize - 1] != 0) __builtin_trap();
        for (int a = 0; a < kGameActionCount; ++a) {
            if (!validBinding(c.primary[a]) || !validBinding(c.secondary[a])) __builtin_trap();
        }
        if (!validAxis(c.steerAxis) || !validAxis(c.brakeAxis) || !validAxis(c.accelAxis)) __builtin_trap();
    }
    return 0;
}
