// The viewer with a real truck on the flat test world: the vehicle tests'
// world (the fixture road, the fixture vehicles with their models), the
// viewer's road loaded into the simulation, a driver for the truck, and the
// viewer on a task manager of its own behind a recording link.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/vehicle_records.h"
#include "engine/name_table.h"
#include "testkit/recording_viewer_link.h"
#include "testkit/viewer_road.h"
#include "vehicles/tests/tractor_world.h"
#include "vehicles/vehicle/vehicle_frame.h"
#include "viewer/input_config.h"
#include "viewer/viewer.h"

namespace viewertest {

constexpr double kFrame = 0.02;
constexpr ControlCode kUp = 0x26, kDown = 0x28;

class ViewerWorldTest : public vehicletest::TractorWorld {
protected:
    void SetUp() override {
        TractorWorld::SetUp();
        NameTable::define(testkit::ViewerRoad::kRoom, static_cast<qvNode*>(scene.room));
        road = std::make_unique<testkit::ViewerRoad>();
        resetInputConfigs();
        inputState = InputState();
        selectInputDevice(0);
        link.world = &scene.world;
        scene.world.totalTime = 100;
        viewer = new _Viewer();
        theViewer = viewer;
        tasks.add(viewer);
        viewer->options |= kViewerRoomOptions;
        viewer->loadDashboard();
    }
    // The body tests of the jump to an event see the lorries' whole boxes.
    bool solidBodies() const override { return true; }
    void TearDown() override {
        tasks.releaseAll();
        theViewer = nullptr;
        road.reset();
        TractorWorld::TearDown();
        resetInputConfigs();
        inputState = InputState();
    }
    // A truck of a player on the road's right lane, heading along it.
    _Vehicle* truck(float y = 0) {
        _Vehicle* v = onModel(types.lorry, translationMatrix(testkit::ViewerRoad::kRoadX + 2, y, 1.2f));
        drive(v);
        return v;
    }
    void drive(_Vehicle* v) {
        AI_Player& driver = addPlayer("driver");
        driver.truck = std::make_unique<VehicleInstance>();
        driver.truck->model = VehicleId(0);
        v->player = driver.selfId;
    }
    // One frame as the game runs it: the controls, the vehicle's task, the
    // viewer's task, then the released keys go up.
    void frames(_Vehicle* v, double seconds, double step = kFrame) {
        const int n = static_cast<int>(seconds / step + 0.5);
        for (int f = 0; f < n; ++f) {
            scene.world.frameStep = step;
            scene.world.totalTime += step;
            viewer->applyDrivingControls();
            runVehicleFrame(*v);
            tasks.tick();
            clearReleasedControls(inputState);
        }
    }
    // Frames of the viewer alone: the vehicle stays where it is.
    void viewerFrames(int n, double step = kFrame) {
        for (int f = 0; f < n; ++f) {
            scene.world.frameStep = step;
            scene.world.totalTime += step;
            tasks.tick();
            clearReleasedControls(inputState);
        }
    }
    void key(ControlCode code, bool down) {
        viewer->onInput({static_cast<uint16_t>(down ? 0x100 : 0x101), 0, 0, static_cast<uint16_t>(code)});
    }

    testkit::RecordingViewerLink link;
    std::unique_ptr<testkit::ViewerRoad> road;
    TaskManager tasks;
    _Viewer* viewer = nullptr;
};

}  // namespace viewertest
