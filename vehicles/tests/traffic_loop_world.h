// The computer drivers on the testkit's traffic loop: the loop's roads as
// the simulation's network, the fixture cars' types bound to their models,
// the local player's vehicle standing at the roadside beside the stop line,
// and computer players' cars spread evenly round the loop on both lanes,
// each physical with a route of several laps. A frame runs every vehicle as
// the world vehicle classes do: the synchronisation with its player, the
// vehicle's frame (driver, model, move, after-move), the report back. The
// light cycle runs from the room's clock. The loop is the standard one
// unless a layout is given. For the demo test and the bench.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/rules/player_accessors.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/player_placement.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_moves.h"
#include "ai/world/road_network.h"
#include "engine/name_table.h"
#include "physics/tech_cache.h"
#include "platform/fs.h"
#include "render/world_module.h"
#include "testkit/moving_scene.h"
#include "testkit/recording_game_link.h"
#include "testkit/recording_vehicle_game_link.h"
#include "testkit/temp_dir.h"
#include "testkit/traffic_loop.h"
#include "testkit/vehicle_model_writer.h"
#include "vehicles/traffic/player_sync.h"
#include "vehicles/traffic/second_car.h"
#include "vehicles/traffic/sync_rules.h"
#include "vehicles/traffic/traffic_scan.h"
#include "vehicles/vehicle/traffic_lights.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_frame.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace vehicletest {

class TrafficLoopWorld : public testkit::RecordingVehicleGameLink {
public:
    static constexpr double kFrame = 0.04;
    static constexpr int32_t kFirstCarId = 200000;
    static constexpr int kRoads = 4;

    explicit TrafficLoopWorld(int cars, const testkit::TrafficLoopLayout& loop = testkit::TrafficLoop::standard())
        : layout(loop) {
        NameTable::clear();
        // The hits charged are this recording's own store, not the game's:
        // room is kept for them, so that the bench counts the game's
        // allocations alone.
        charges.reserve(4096);
        models_ = testkit::loadCarTypes(4);
        techCacheValid = true;
        InitVehicleNodes();
        platform::makeDirectory("ENV");
        testkit::TrafficLoop::network(layout).save("ENV/roads.way");
        loadAIWorld("ENV", &aiLink);
        clearPlayers();
        scene.world.frameStep = kFrame;
        testkit::TrafficLoop::addLightZone(layout, scene.room);
        lights = startTrafficLights(&scene.world);

        // The local player's vehicle, beside the road level with the stop
        // line.
        AI_Player& me = addPlayer("me");
        me.kind = kKindLive;
        const qvVector at = layout.standing;
        me.setPosition(getPositionId(at));
        local = build(kFirstCarId - 1, me, at, qvVector(0, 1, 0));

        const double spacing = testkit::TrafficLoop::length(layout) / cars;
        for (int i = 0; i < cars; ++i) {
            AI_Player& p = addPlayer(("car" + std::to_string(i)).c_str());
            p.kind = kKindDumb;
            const int lane = i % 2;
            qvVector direction;
            const double s = (i + layout.carPhase) * spacing;
            testkit::TrafficLoop::centreAt(layout, s, &direction);
            const qvVector at = testkit::TrafficLoop::laneAt(layout, s, lane);
            const PositionId place = getPositionId(at);
            p.setPosition(place);
            // Placed again along its route, which keeps the route's hop.
            p.setRoute(routeFrom(place));
            placePlayerOnRoute(p.selfId, toDvector3(at));
            _Vehicle* v = build(kFirstCarId + i, p, at, direction);
            _SecondCar& car = *secondCarOf(*v);
            car.preferredLane = lane;
            car.targetHalfLane = 2 * lane;
            uint32_t flags = checkPlayerId(p.selfId);
            switchToPhysics(*v, p.selfId, flags, 1);
            v->set_V(direction * 10.0f, "TrafficLoopWorld");
            this->cars.push_back(v);
        }
    }
    ~TrafficLoopWorld() override {
        for (_Vehicle* v = firstVehicle(); v; v = firstVehicle()) delete v;
        scene.world.tasks().releaseAll();
        clearPlayers();
        shutdownAI();
        models_.reset();
        NameTable::clear();
    }
    TrafficLoopWorld(const TrafficLoopWorld&) = delete;
    TrafficLoopWorld& operator=(const TrafficLoopWorld&) = delete;

    _Vehicle* followedVehicle() override { return local; }

    // One frame of the light cycle and of every vehicle.
    void frame() {
        scene.world.totalTime += kFrame;
        if (lights) lights->run();
        step(*local);
        for (_Vehicle* v : cars) {
            keepOnRoute(*v);
            moveKinematic(*v);
            step(*v);
        }
    }
    // The route of a car that has come to the third of its roads starts
    // again from the road before, so that it always reaches a lap ahead.
    // The new route is built in a kept buffer: the bench counts a frame's
    // allocations, and the world's own re-routing must add none.
    static void keepOnRoute(_Vehicle& v) {
        AI_Player* p = findPlayerRecord(v.player);
        if (!p || p->route.size() < 3 || !(p->position.road == p->route[2].road)) return;
        static Route hops;
        routeFrom(p->position, hops);
        p->setRoute(hops);
    }
    // The simulation's part for a car far from the local player: its player
    // advances along the route at the speed advised for the vehicle.
    static void moveKinematic(_Vehicle& v) {
        if (checkPlayerId(v.player) & kSyncPhysical) return;
        double d = advisedSpeedOf(v) * kFrame;
        if (d > 0) advancePlayer(v.player, d);
    }
    static void step(_Vehicle& v) {
        uint32_t flags = checkPlayerId(v.player);
        syncVehicleFromPlayer(v, flags);
        runVehicleFrame(v);
        syncPlayerFromVehicle(v, flags);
    }

    const testkit::TrafficLoopLayout layout;
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    testkit::MovingScene scene{kFrame};
    testkit::RecordingGameLink aiLink;
    TRFLights* lights = nullptr;
    _Vehicle* local = nullptr;
    std::vector<_Vehicle*> cars;

private:
    _Vehicle* build(int32_t id, AI_Player& p, const qvVector& at, const qvVector& direction) {
        qvMatrix m = translationMatrix(at.x, at.y, 1.2f);
        m.row[0] = qvVector(direction.y, -direction.x, 0);
        m.row[1] = direction;
        auto* model = new _SecondCar(id, scene.room, m, 0);
        auto* v = new _Vehicle(&scene.world, model, 0, 0);
        v->player = p.selfId;
        p.setQvId(id);
        bindVehicleToPlayer(*v, *model, p.selfId);
        model->cmd.engineRequest = 1;
        return v;
    }
    // Once round the loop from the road before the place's (the window in
    // which the simulation places a reported position reaches back along
    // the route), each road followed by the one that leaves its end node.
    // A route names each road once: the simulation finds a place's hop by
    // its road, so a road that came twice would send a car back a lap.
    static Route routeFrom(const PositionId& place) {
        Route hops;
        routeFrom(place, hops);
        return hops;
    }
    static void routeFrom(const PositionId& place, Route& hops) {
        hops.clear();
        RoadId r = place.road;
        for (int n = 0; n < kRoads; ++n)
            if (roadAt(RoadId(n)).endNode == roadAt(place.road).startNode) r = RoadId(n);
        for (int k = 0; k < kRoads; ++k) {
            const AI_Road& road = roadAt(r);
            hops.emplace_back(road.startNode->index, r);
            for (int n = 0; n < kRoads; ++n)
                if (roadAt(RoadId(n)).startNode == road.endNode) r = RoadId(n);
        }
        hops.emplace_back(roadAt(r).startNode->index, RoadId());
    }

    std::unique_ptr<qvModule> models_;
};

}  // namespace vehicletest
