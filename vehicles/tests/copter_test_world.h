// The world the helicopter's pursuit, gun and fleet tests fly in: the
// vehicle tests' world (real vehicles in the program's list) seen through
// the plane world (flat ground, one long road along y in the scene's room),
// a recording game link (testkit/recording_copter_game_link.h) and the physics clock of the scene.
#pragma once

#include <vector>

#include "engine/pos_angles.h"
#include "physics/physics_clock.h"
#include "testkit/copter_planes.h"
#include "testkit/recording_copter_game_link.h"
#include "vehicles/helicopters/helicopter.h"
#include "vehicles/tests/vehicle_world.h"

namespace coptertest {

using RecordingGame = testkit::RecordingCopterGameLink;

class CopterWorldTest : public vehicletest::VehicleWorld {
protected:
    static constexpr double kStep = 0.02;

    void SetUp() override {
        VehicleWorld::SetUp();
        scene.world.frameStep = kStep;
        scene.world.totalTime = 100;
        roadRoom = planes.addRoom(scene.room->getName(), scene.room);
        planes.addNode(qvVector(0, -5000, 0));
        planes.addNode(qvVector(0, 5000, 0));
        planes.addRoad(0, 1, roadRoom);
        planes.addGround();
        setCopterWorld(&planes);
        setCopterGameLink(&game);
    }
    void TearDown() override {
        helicopters.clear();
        setCopterWorld(nullptr);
        setCopterGameLink(nullptr);
        VehicleWorld::TearDown();
    }

    // A helicopter of the radius at p (hover attitude, heading +y) in the
    // state.
    _Helicopter& copter(const qvVector& p, int state, float radius = 600) {
        helicopters.push_back(std::make_unique<_Helicopter>(
            scene.room, matrixFromPosAngles(p, 0, -3.14159265 / 36, 0), radius));
        _Helicopter& h = *helicopters.back();
        h.state = state;
        return h;
    }
    // A car at p heading +y with the velocity, VIP and pursuit level.
    _Vehicle* car(const qvVector& p, float speed = 0, int level = 0, bool vip = true) {
        _Vehicle* v = fromData(types.car, translationMatrix(p));
        v->V = qvVector(0, speed, 0);
        v->pursuitLevel = level;
        v->setVip(vip);
        return v;
    }
    static void moveTo(_Vehicle* v, const qvVector& p) { v->set_Pos(v->getRoom(), translationMatrix(p)); }
    void advance(double seconds) {
        scene.world.totalTime += seconds;
        game.time += seconds;
    }
    void tick() { advance(kStep); }

    testkit::CopterPlanes planes;
    RecordingGame game;
    int roadRoom = 0;
    std::vector<std::unique_ptr<_Helicopter>> helicopters;
};

}  // namespace coptertest
