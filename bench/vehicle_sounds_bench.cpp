// The player's vehicle sounds and the action monitor: one frame of
// make_sounds with every voice busy, a monitor frame that writes nothing,
// and the monitor's write of the view width into a 5 KB settings file.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "sound/sound_layer.h"
#include "sound/sound_source.h"
#include "testkit/offline_sound.h"
#include "testkit/recording_viewer_link.h"
#include "testkit/temp_dir.h"
#include "viewer/input_config.h"
#include "viewer/input_state.h"
#include "viewer/rear_mirror.h"
#include "viewer/tvcamera_monitor.h"
#include "viewer/vehicle_sounds.h"
#include "viewer/viewer.h"
#include "viewer/viewer_link.h"

namespace {

std::map<std::string, std::unique_ptr<SoundSource>>* benchSources = nullptr;

// A heavy truck running with its engine, a helicopter and two cars near,
// on gravel, braking, skidding, with a radar detector beeping: every step
// of the frame has work.
struct SoundFrameRig {
    SoundFrameRig() {
        benchSources = &sources;
        for (int i = 0; i < kVehicleSoundSlots; ++i) {
            const char* name = viewerSoundName(static_cast<VehicleSound>(i));
            if (*name) sources[name] = std::make_unique<SoundSource>(name, 0, true);
        }
        bindViewerSounds([](const char* name) -> void* {
            auto it = benchSources->find(name);
            return it == benchSources->end() ? nullptr : it->second.get();
        });
        in.hasRadarDetector = 1;
        in.mass = 12000;
        in.events[kSoundEngineSpeed] = 1200;
        in.events[kSoundEngineRange] = 2000;
        in.events[kSoundThrottle] = 0.6f;
        in.events[kSoundEngineState] = kEngineSoundRunning;
        in.events[kSoundSkid] = 0.3f;
        in.worldM = translationMatrix(0, 0, 1);
        in.previousM = translationMatrix(0, -0.2f, 1);
        in.neighbourCount = 3;
        in.neighbours[0] = SoundNeighbour{{2, 2}, 5, 4000, qvVector(10, 30, 20)};
        in.neighbours[1] = SoundNeighbour{{2, 2}, 0, 1200, qvVector(-4, 8, 0)};
        in.neighbours[2] = SoundNeighbour{{2, 2}, 1, 9000, qvVector(5, -12, 0)};
        in.hasModel = true;
        in.speed = in.forwardSpeed = in.bodySpeed = 12;
        for (SoundWheel& w : in.wheels) w = SoundWheel{1, kContactRoad, kSurfaceGravel};
        in.frontLoad[0] = in.frontLoad[1] = 1;
        in.brakePressure = 0.5f;
        in.ffbEnabled = 1;
        frame.dt = 1.0 / 60;
        frame.physicsStep = 1.0f / 60;
        frame.roomTime = 100;
        frame.viewerRuns = 10;
    }
    ~SoundFrameRig() {
        clearViewerSounds();
        viewer.reset();
        sources.clear();
    }

    testkit::OfflineSound sound;
    std::map<std::string, std::unique_ptr<SoundSource>> sources;
    std::unique_ptr<_Viewer> viewer = std::make_unique<_Viewer>();
    VehicleSoundInput in;
    SoundFrame frame;
};

// One frame of the vehicle's sounds and the frame's end (goal: under 20 µs).
void BM_MakeSounds(benchmark::State& state) {
    SoundFrameRig rig;
    for (auto _ : state) {
        rig.in.radarLevel = 0.7f;
        rig.viewer->makeSoundsFrom(rig.in, rig.frame);
        soundStopStale();
        ++rig.frame.frameCount;
        rig.frame.roomTime += rig.frame.dt;
    }
}
BENCHMARK(BM_MakeSounds)->Unit(benchmark::kMicrosecond);

// A world at 60 frames per second.
class SixtyHertzLink : public testkit::RecordingViewerLink {
public:
    double frameLength() override { return 1.0 / 60; }
};

struct MonitorRig {
    MonitorRig() {
        resetInputConfigs();
        inputState = InputState();
        selectInputDevice(0);
        theViewer = viewer.get();
        storedXPyramid() = -1;
        std::string text = "[EFFECTS]\n";
        for (int i = 0; text.size() < 5000; ++i)
            text += "key" + std::to_string(i) + "=value" + std::to_string(i) + "\n";
        text += "xpyramid=1.6\n[ENV]\nsound=on\n";
        dir.write("truck.ini", text);
    }
    ~MonitorRig() {
        theViewer = nullptr;
        storedXPyramid() = -1;
        inputState = InputState();
    }
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    SixtyHertzLink link;
    std::unique_ptr<_Viewer> viewer = std::make_unique<_Viewer>();
    tvcameramonitor monitor;
};

// A monitor frame with no action held (goal: under 10 µs).
void BM_MonitorFrameWithoutWrites(benchmark::State& state) {
    MonitorRig rig;
    for (auto _ : state) rig.monitor.run();
}
BENCHMARK(BM_MonitorFrameWithoutWrites)->Unit(benchmark::kMicrosecond);

// A frame holding a width key: the new width written into a 5 KB
// truck.ini (goal: under 0.2 ms). The keys take turns so that every frame
// changes the value (an unchanged one is not written again).
void BM_MonitorXPyramidWrite(benchmark::State& state) {
    MonitorRig rig;
    auto& near = inputState.controls[currentInputConfig.primary[VVK_CAM_NEAR]].down;
    auto& far = inputState.controls[currentInputConfig.primary[VVK_CAM_FAR]].down;
    bool narrowing = true;
    for (auto _ : state) {
        near = narrowing ? 1 : 0;
        far = narrowing ? 0 : 1;
        narrowing = !narrowing;
        rig.monitor.run();
    }
}
BENCHMARK(BM_MonitorXPyramidWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
