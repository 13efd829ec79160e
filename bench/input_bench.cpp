// Reading ".\kmjin.ini" at start-up, and one frame's joystick poll and copy.
#include <string>

#include <benchmark/benchmark.h>

#include "platform/profile.h"
#include "platform/virtual_joystick.h"
#include "testkit/kmjin_writer.h"
#include "testkit/temp_dir.h"
#include "viewer/device_sections.h"
#include "viewer/joystick.h"
#include "viewer/joystick_input.h"
#include "viewer/key_names.h"

namespace {

// 13 device sections of 47 keys each: "type", "nums" and 45 bindings.
std::string fullModelsFile() {
    testkit::KmjinWriter f;
    for (int d = 0; d < 13; ++d) {
        const std::string name = "Wheel model " + std::to_string(d);
        f.device(name, "0x0206", 3, 32, 1, 0);
        for (int a = 0; a < 45; ++a) {
            std::string action = actionName(a);
            // Cuts the trailing blanks off the action's name. For a name of blanks alone,
            // find_last_not_of gives npos, and npos + 1 wraps to 0, leaving an empty string.
            action.resize(action.find_last_not_of(' ') + 1);
            // The first four actions become axes 1, 2, 3, 1 with signs +, -, +, -.
            if (a < 4) {
                f.axis(name, action, 1 + a % 3, a % 2 ? "-" : "+");
            } else {
                // Button numbers stay within the device's 32: action 31 gets button 32, action 32
                // starts again at 1.
                f.button(name, action, 1 + a % 32);
            }
        }
    }
    return f.text();
}

void BM_ReadKmjinFile(benchmark::State& state) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("kmjin.ini", fullModelsFile());
    for (auto _ : state) {
        // As at start-up: the file has not been read before.
        platform::profileFlushCache();
        read_defFile_kmjIn();
        benchmark::DoNotOptimize(deviceSections.size());
    }
    // Guards against timing a failed read. The expected total is three more than the 13 models
    // written.
    if (deviceSections.size() != 16) state.SkipWithError("sections not read");
}
BENCHMARK(BM_ReadKmjinFile)->Unit(benchmark::kMillisecond);

void BM_PollAndCopyJoystick(benchmark::State& state) {
    // Created before initJoysticks(), so that there is a device to find.
    platform::VirtualJoystick wheel("Bench wheel", platform::kSubtypeWheel, 6, 32, 1);
    if (initJoysticks(500) != 0) {
        state.SkipWithError("no joystick");
        return;
    }
    joystickActive = 1;
    double now = 0;
    int frame = 0;
    for (auto _ : state) {
        // The cast wraps the axis through its whole range: frame 337 gives 32689, frame 338 gives
        // 32786, which becomes -32750.
        wheel.setAxis(0, static_cast<int16_t>(frame * 97));
        wheel.setButton(frame % 32, (frame & 1) != 0);
        clearReleasedControls(inputState);
        benchmark::DoNotOptimize(readJoystickIntoInput(now += 16.0));
        ++frame;
    }
    joystickActive = 0;
    releaseJoysticks();
}
BENCHMARK(BM_PollAndCopyJoystick)->Unit(benchmark::kMicrosecond);

}  // namespace
