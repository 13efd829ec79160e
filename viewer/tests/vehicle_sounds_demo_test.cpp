// The demo: the player's truck driven on the flat test world with the sound
// on (offline output). The idle and full voices follow the engine's
// formulas from what the frame read of the truck; stopping the engine at
// 144 frames per second fades the voices out and leaves the stop sound at
// 0.4; holding Home for two seconds stores the narrowest cockpit view, 1.2,
// in truck.ini.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/ini.h"
#include "physics/car_v.h"
#include "physics/scaled_sound.h"
#include "sound/sound_layer.h"
#include "sound/sound_source.h"
#include "testkit/offline_sound.h"
#include "testkit/temp_dir.h"
#include "viewer/rear_mirror.h"
#include "viewer/tests/viewer_world_fixture.h"
#include "viewer/tvcamera_monitor.h"
#include "viewer/vehicle_sounds.h"

namespace {

using viewertest::kFrame;
constexpr ControlCode kHome = 0x24;

class VehicleSoundsDemoTest : public viewertest::ViewerWorldTest {
protected:
    void SetUp() override {
        ViewerWorldTest::SetUp();
        ASSERT_TRUE(sound.ready());
        forgetSoundScreenScales();
        vehicleSoundGlobals() = VehicleSoundGlobals{};
        current = this;
        for (int i = 0; i < kVehicleSoundSlots; ++i) {
            const char* name = viewerSoundName(static_cast<VehicleSound>(i));
            if (*name) sources[name] = std::make_unique<SoundSource>(name, 0, true);
        }
        bindViewerSounds([](const char* name) -> void* {
            auto it = current->sources.find(name);
            return it == current->sources.end() ? nullptr : it->second.get();
        });
        // The frame's reading of the truck, kept to check the voices by.
        installVehicleSoundReader({[](_Vehicle* v, VehicleSoundInput& in) {
                                       readVehicleSoundInput(v, in);
                                       current->lastRead = in;
                                   },
                                   nullptr});
        storedXPyramid() = -1;
        viewer->options |= kViewerSounds;
    }
    void TearDown() override {
        installVehicleSoundReader({});
        clearViewerSounds();
        soundStopAll();
        storedXPyramid() = -1;
        ViewerWorldTest::TearDown();
        sources.clear();
    }
    // Frames as the game runs them, each ended by the sound layer's frame.
    void soundFrames(_Vehicle* v, double seconds, double step) {
        const int n = static_cast<int>(seconds / step + 0.5);
        for (int i = 0; i < n; ++i) {
            frames(v, step, step);
            soundStopStale();
        }
    }
    testkit::VoiceLevels heard(VehicleSound s) { return testkit::voiceLevels(*sources[viewerSoundName(s)]); }

    static inline VehicleSoundsDemoTest* current = nullptr;
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    testkit::OfflineSound sound;
    std::map<std::string, std::unique_ptr<SoundSource>> sources;
    VehicleSoundInput lastRead;
};

TEST_F(VehicleSoundsDemoTest, DrivingStoppingAndNarrowingTheView) {
    _Vehicle* v = truck();
    viewer->attach_vehicle(v);
    _Car_V& m = *v->physicalModel();
    m.cmd.engineRequest = 1;
    soundFrames(v, 1.0, kFrame);
    ASSERT_EQ(lastRead.events[kSoundEngineState], kEngineSoundRunning);

    // Driving: the voices as the formulas give them for what was read.
    key(viewertest::kUp, true);
    for (int second = 0; second < 3; ++second) {
        soundFrames(v, 1.0, kFrame);
        const float* w = lastRead.events;
        const EngineVoices want = engineVoices(kEngineSoundRunning, 0, kFrame, w[kSoundEngineSpeed],
                                               w[kSoundEngineRange], w[kSoundThrottle]);
        ASSERT_GT(lastRead.mass, 3000.0f);  // a lorry: the heavy voices
        const testkit::VoiceLevels idle = heard(VehicleSound::Idle), full = heard(VehicleSound::Full);
        ASSERT_TRUE(idle.playing && full.playing) << second;
        EXPECT_NEAR(idle.left, want.idleVolume, 3e-3f * want.idleVolume + 1e-4f) << second;
        EXPECT_NEAR(idle.pitch, want.idlePitch, 2.5e-3f) << second;
        EXPECT_NEAR(full.left, want.fullVolume, 3e-3f * want.fullVolume + 1e-4f) << second;
        EXPECT_NEAR(full.pitch, want.fullPitch, 2.5e-3f) << second;
    }
    EXPECT_GT(lastRead.events[kSoundThrottle], 0.5f);
    EXPECT_GT(length(v->V), 2.0f);
    key(viewertest::kUp, false);

    // The engine stopped at 144 frames per second: the fade runs its whole
    // course.
    const double step = 1.0 / 144;
    m.cmd.engineRequest = -1;
    soundFrames(v, step, step);
    m.cmd.engineRequest = 0;
    ASSERT_EQ(lastRead.events[kSoundEngineState], kEngineSoundStopping);
    soundFrames(v, 1.6, step);  // past the half of 2.98 s
    EXPECT_FALSE(heard(VehicleSound::Idle).playing);
    EXPECT_FALSE(heard(VehicleSound::Full).playing);
    EXPECT_NEAR(heard(VehicleSound::StopEng).left, 0.4f, 3e-3f);

    // Home held for two seconds at 60 frames per second in the cockpit.
    rearMirror().interiorMirror = 0;
    auto* monitor = new tvcameramonitor();
    tasks.add(monitor);
    monitor->activateDirect(1);
    soundFrames(v, 1.0 / 60, 1.0 / 60);  // the monitor's first run
    key(kHome, true);
    soundFrames(v, 2.0, 1.0 / 60);
    key(kHome, false);
    EXPECT_NEAR(storedXPyramid(), 1.2, 1e-6);
    EXPECT_NEAR(readIniDouble("EFFECTS", "xpyramid", 0, ".\\truck.ini"), 1.2, 1e-6);
}

}  // namespace
