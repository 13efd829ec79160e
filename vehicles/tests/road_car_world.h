// A road under the fixture vehicles: a straight two-piece chain with the
// simulation's road network loaded, and simulation cars placed along it.
#pragma once

#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "platform/fs.h"
#include "testkit/recording_game_link.h"
#include "testkit/road_network_builder.h"
#include "vehicles/tests/vehicle_world.h"
#include "vehicles/traffic/second_car.h"

namespace vehicletest {

constexpr int32_t kRoadCar = 200003;

class RoadCarWorld : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        platform::makeDirectory("ENV");
        ASSERT_TRUE(testkit::RoadNetworkBuilder::chain(2, 100.0).save("ENV/roads.way"));
        loadAIWorld("ENV", &aiLink);
        clearPlayers();
        place.road = RoadId(0);
        place.offset = 0.3;
        const qvVector t = getTangent(place);
        const float l = length(t);
        forward = qvVector(t.x / l, t.y / l, 0);
        right = qvVector(forward.y, -forward.x, 0);
    }
    void TearDown() override {
        clearPlayers();
        shutdownAI();
        VehicleWorld::TearDown();
    }
    // A simulation car `along` ahead of the place and `across` right of the
    // centre line, moving forward at `speed` (of the fixture car's type
    // unless another is given).
    _Vehicle* car(float along, float across, float speed, PlayerId player, int techIndex = -1) {
        const qvVector c = getCoordinates(place) + forward * along + right * across;
        qvMatrix m = translationMatrix(c.x, c.y, 1.2f);
        m.row[0] = right;
        m.row[1] = forward;
        auto* model = new _SecondCar(kRoadCar, scene.room, m, techIndex < 0 ? types.car : techIndex);
        _Vehicle* v = new _Vehicle(&scene.world, model, 0, 0);
        model->vehicle = v;
        v->player = player;
        v->V = forward * speed;
        return v;
    }
    PlayerId driver() {
        AI_Player& p = addPlayer("driver");
        p.setPosition(place);
        return p.selfId;
    }
    testkit::RecordingGameLink aiLink;
    PositionId place;
    qvVector forward, right;
};

}  // namespace vehicletest
