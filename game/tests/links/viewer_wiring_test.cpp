// The viewer's game side: the wheel's driving effects out of the
// application's force slots, the viewer's sounds bound to the game's sound
// set, the action monitor's panels over the head-up display's switches,
// and the mirror's eye and monitor forgotten with the room's tasks.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/game_clock.h"
#include "engine/task_manager.h"
#include "game/app/game_options.h"
#include "game/app/game_state.h"
#include "game/app/still_picture.h"
#include "game/app/vehicle_sound_set.h"
#include "game/hud/hud_panels.h"
#include "game/links/game_viewer_link.h"
#include "game/links/monitor_link.h"
#include "game/world/event_state.h"
#include "testkit/temp_dir.h"
#include "viewer/ffb_effects.h"
#include "viewer/input_config.h"
#include "viewer/input_state.h"
#include "viewer/rear_mirror.h"
#include "viewer/tvcamera_monitor.h"
#include "viewer/vehicle_sounds.h"
#include "viewer/viewer.h"

namespace viewer_wiring_test {

TEST(DrivingForcesOfSlots, TheViewerOrderStartsWithTheCentringSpring) {
    cFFBEF_offRoad offRoad;
    cFFBEF_ToCenter centre(9000);
    cFFBEF_ResistOnMove resist;
    cFFBEF_Constant drift(10000), damage(10000);
    cFFBEF_bounce bounce(10000);
    FfbEffect* slots[kForceSlots] = {&offRoad, &centre, &resist, &drift, &damage, &bounce};
    const DrivingForces f = drivingForcesOf(slots);
    EXPECT_EQ(f.centre, &centre);
    EXPECT_EQ(f.resist, &resist);
    EXPECT_EQ(f.drift, &drift);
    EXPECT_EQ(f.steerDamage, &damage);
    EXPECT_EQ(f.offRoad, &offRoad);
    EXPECT_EQ(f.bounce, &bounce);

    // Without a wheel the slots are empty; an effect of another kind in a
    // slot is no force of that kind.
    FfbEffect* none[kForceSlots] = {};
    const DrivingForces empty = drivingForcesOf(none);
    EXPECT_EQ(empty.centre, nullptr);
    EXPECT_EQ(empty.offRoad, nullptr);
    FfbEffect* swapped[kForceSlots] = {&centre, &offRoad, nullptr, &bounce, &drift, &resist};
    const DrivingForces wrong = drivingForcesOf(swapped);
    EXPECT_EQ(wrong.centre, nullptr);
    EXPECT_EQ(wrong.offRoad, nullptr);
    EXPECT_EQ(wrong.drift, nullptr);
    EXPECT_EQ(wrong.steerDamage, &drift);
    EXPECT_EQ(wrong.bounce, nullptr);
}

std::map<std::string, int> tokens;
bool withPss = true;

void* someSounds(const char* name) {
    const std::string n = name;
    if (n == "helicopterSound" || n == "explosSound" || (n == "pssSound" && !withPss)) return nullptr;
    return &tokens[n];
}

TEST(ViewerSoundsFromTheGameSet, TheViewerPlaysTheSetsEntriesWithTheirFallBacks) {
    withPss = true;
    loadVehicleSoundSet(someSounds);
    const ViewerSoundSet& v = viewerSounds();
    EXPECT_EQ(v[VehicleSound::Idle], static_cast<void*>(&tokens["idleSound"]));
    EXPECT_EQ(v[VehicleSound::Antiradar], static_cast<void*>(&tokens["antiradarSound"]));
    // A missing helicopter sounds as the nearby car does, in both.
    EXPECT_EQ(v[VehicleSound::Helicopter], static_cast<void*>(&tokens["extcarSound"]));
    EXPECT_EQ(vehicleSoundByName("helicopterSound"), &tokens["extcarSound"]);
    EXPECT_EQ(v[VehicleSound::Air], static_cast<void*>(&tokens["pss2Sound"]));
    EXPECT_EQ(vehicleSoundByName("explosSound"), nullptr);
    EXPECT_EQ(vehicleSoundByName("noSuchSound"), nullptr);
    EXPECT_EQ(vehicleSoundByName(nullptr), nullptr);
    // Without "pssSound" the air brakes have no sound.
    withPss = false;
    loadVehicleSoundSet(someSounds);
    EXPECT_EQ(viewerSounds()[VehicleSound::Air], nullptr);
    EXPECT_EQ(viewerSounds()[VehicleSound::Pss2], static_cast<void*>(&tokens["pss2Sound"]));
    clearViewerSounds();
}

class GameMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameState();
        resetWorldEventState();
        resetInputConfigs();
        inputState = InputState();
        selectInputDevice(0);
        setMonitorLink(&gameMonitorLink());
        storedXPyramid() = -1;
    }
    void TearDown() override {
        setMonitorLink(nullptr);
        resetInputConfigs();
        inputState = InputState();
        storedXPyramid() = -1;
        resetWorldEventState();
        resetGameState();
    }
    void hold(int action, uint8_t state = 1) {
        inputState.controls[currentInputConfig.primary[action]].down = state;
    }
    void frame(int action) {
        hold(action);
        monitor.run();
        hold(action, 0);
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    tvcameramonitor monitor;
};

// The monitor toggles the head-up display's own switches: what it opens is
// drawn, and what the game closed meanwhile stays closed.
TEST_F(GameMonitorTest, PanelsAndTheMapAreTheHeadUpDisplays) {
    gameOptions().mapMode = 1;
    panelSwitches().help = 1;
    frame(VVK_MAP);
    EXPECT_EQ(gameOptions().mapMode, 2);
    EXPECT_EQ(panelSwitches().help, 0);
    frame(VVK_MAP);
    EXPECT_EQ(gameOptions().mapMode, 0);

    frame(VVK_HELP);
    EXPECT_EQ(panelSwitches().help, 1);
    panelSwitches() = PanelSwitches{};  // closed by the game (a pause)
    monitor.run();
    EXPECT_EQ(panelSwitches().help, 0);

    frame(VVK_STATE);
    EXPECT_EQ(panelSwitches().state, 1);
    EXPECT_EQ(panelSwitches().help, 0);
    // The state panel's own time-out sees the same open time.
    EXPECT_FALSE(closeStatePanelWhenDue(gameMonitorLink().statePanelTime + 9000));
    frame(VVK_STATE);
    EXPECT_EQ(panelSwitches().state, 0);
}

// An order taken opens the state panel from the world events: the
// monitor times it out from that opening, not from an older one of its own.
TEST_F(GameMonitorTest, TheStatePanelTheWorldEventsOpenedStaysItsTenSeconds) {
    gameMonitorLink().statePanelTime = 0;  // a panel of long ago
    showStatePanel(gameTime());
    monitor.run();
    monitor.run();
    EXPECT_EQ(panelSwitches().state, 1);
    EXPECT_EQ(gameMonitorLink().statePanelTime, statePanelStamp());
    showStatePanel(gameTime() - kStatePanelMs - 1);
    monitor.run();
    EXPECT_EQ(panelSwitches().state, 0);
}

// The world events' keys, service mark and sea sound go through the
// monitor: the keys of the frame, the mark cleared for the next frame, the
// sound's level fading.
TEST_F(GameMonitorTest, TheWorldEventsStateIsTheMonitors) {
    WorldEventState& events = worldEventState();
    hold(VVK_BUY);
    monitor.run();
    EXPECT_EQ(events.buyRequested, 1);
    EXPECT_EQ(events.trailerRequested, 0);
    hold(VVK_BUY, 0);
    events.atServiceMark = true;
    events.seaSoundLevel = 1.0;
    monitor.run();
    EXPECT_EQ(events.buyRequested, 0);
    EXPECT_FALSE(events.atServiceMark);
    EXPECT_NEAR(events.seaSoundLevel, 0.97, 1e-6);
}

// The room's task list deletes the mirror's eye and the monitor on a
// restart or when the room closes; the mirror must not keep them.
TEST(MirrorTasks, TheMirrorForgetsTheTasksItsRoomDeleted) {
    RearMirror& mirror = rearMirror();
    TaskManager tasks;
    mirror.tvcam = new tvcamera(mirror);
    mirror.monitor = new tvcameramonitor(&mirror);
    tasks.add(mirror.tvcam);
    tasks.add(mirror.monitor);
    tasks.releaseAll();
    EXPECT_EQ(mirror.tvcam, nullptr);
    EXPECT_EQ(mirror.monitor, nullptr);
    mirror.state = 1;
    mirror.switchOff(1);  // safe without an eye
    EXPECT_EQ(mirror.state, 0);
}

}  // namespace viewer_wiring_test
