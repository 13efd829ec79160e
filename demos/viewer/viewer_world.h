// The flat test world with the player's viewer in it, for the viewer's demo
// and benchmarks: the fixture lorry bound to its model in the moving bodies' scene
// of the fixture road, the viewer's road loaded into the simulation, a
// driver of the simulation for the car, and the viewer on a task manager of
// its own, reaching the scene's clock through a viewer link.
#pragma once

#include <fstream>
#include <memory>
#include <vector>

#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/vehicle_records.h"
#include "engine/name_table.h"
#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "physics/tech_cache.h"
#include "physics/tech_file.h"
#include "platform/profile.h"
#include "render/world_module.h"
#include "testkit/fixture_vehicle_models.h"
#include "testkit/moving_scene.h"
#include "testkit/recording_viewer_link.h"
#include "testkit/temp_dir.h"
#include "testkit/vehicle_fixtures.h"
#include "testkit/vehicle_model_writer.h"
#include "testkit/viewer_road.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_frame.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"
#include "viewer/input_config.h"
#include "viewer/viewer.h"
#include "viewer/viewer_link.h"

namespace viewerdemo {

// The world room as the viewer sees it: the scene's clock and camera.
class SceneLink : public testkit::RecordingViewerLink {
public:
    explicit SceneLink(NetSystemBase& w) { world = &w; }
    void placeCamera(qvNode* room, const qvMatrix& m) override {
        RecordingViewerLink::placeCamera(room, m);
        matrixToPosAngles(m, world->x, world->y, world->z, world->yaw, world->pitch, world->roll);
    }
};

class ViewerWorld {
public:
    static constexpr double kFrame = 0.02;

    ViewerWorld() {
        NameTable::clear();
        loadLorry();
        NameTable::define(testkit::ViewerRoad::kRoom, static_cast<qvNode*>(scene.room));
        road = std::make_unique<testkit::ViewerRoad>();
        scene.world.totalTime = 100;
        scene.world.frameStep = kFrame;
        resetInputConfigs();
        selectInputDevice(0);
        viewer = new _Viewer();
        theViewer = viewer;
        tasks.add(viewer);
        viewer->options |= kViewerRoomOptions;
        viewer->loadDashboard();
    }
    ~ViewerWorld() {
        tasks.releaseAll();
        theViewer = nullptr;
        for (_Vehicle* v = firstVehicle(); v; v = firstVehicle()) delete v;
        road.reset();
        models.reset();
        NameTable::clear();
        techCacheValid = false;
        vehicleCabDetail = 1;
        resetInputConfigs();
        inputState = InputState();
    }
    ViewerWorld(const ViewerWorld&) = delete;
    ViewerWorld& operator=(const ViewerWorld&) = delete;

    // The lorry on its model at (x, y) turned by yaw; with `driven` it
    // belongs to a driver of the simulation.
    _Vehicle* car(float x, float y, float yaw = 0, bool driven = true) {
        auto* v =
            new _Vehicle(&scene.world,
                         new _Car_V(scene.room, multiplyMatrix(rotationZ(yaw), translationMatrix(x, y, 1.2f)),
                                    types.lorry),
                         0, 0);
        if (driven) {
            AI_Player& driver = addPlayer("driver");
            driver.truck = std::make_unique<VehicleInstance>();
            driver.truck->model = VehicleId(0);
            v->player = driver.selfId;
        }
        return v;
    }
    // Frames as the game runs them: the controls, the vehicle's task, the
    // viewer's task, then the keys that are not held go up.
    void frames(_Vehicle* v, double seconds) {
        const int n = static_cast<int>(seconds / kFrame + 0.5);
        for (int f = 0; f < n; ++f) {
            scene.world.totalTime += kFrame;
            viewer->applyDrivingControls();
            runVehicleFrame(*v);
            tasks.tick();
            clearReleasedControls(inputState);
        }
    }
    void key(int code, bool down) {
        viewer->onInput({static_cast<uint16_t>(down ? 0x100 : 0x101), 0, 0, static_cast<uint16_t>(code)});
    }

private:
    // The fixture vehicles' tech data with the lorry's solid body box, the
    // four types' models with their wheel spaces, bound to the types.
    void loadLorry() {
        testkit::TechListWriter list = testkit::fixtureTechList();
        testkit::addBodyBox(list.ini(), "test_lorry", testkit::kFixtureLorryBox, true);
        {
            std::ofstream out("types.tch", std::ios::binary);
            out << list.text();
        }
        platform::profileFlushCache();
        readTechFile(".\\types.tch");
        techCacheValid = true;
        vehicleCabDetail = 0;
        const std::vector<testkit::VehicleModelSpec> specs = {
            testkit::fixtureCarModel(), testkit::fixtureLorryModel(), testkit::fixtureTractorModel(),
            testkit::fixtureTrailerModel()};
        testkit::placeWheelPoints(specs);
        models = testkit::loadVehicleModels(specs);
        InitVehicleNodes();
    }

public:
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    testkit::MovingScene scene{kFrame};
    SceneLink link{scene.world};
    testkit::FixtureVehicles types;
    std::unique_ptr<qvModule> models;
    std::unique_ptr<testkit::ViewerRoad> road;
    TaskManager tasks;
    _Viewer* viewer = nullptr;
};

}  // namespace viewerdemo
