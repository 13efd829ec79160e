// Two lorries meeting head-on on a road as wide as the sample world's main
// road: the player's lorry keeps the middle of its lane (a quarter of the
// road's width right of the centre line, as its lane lines show it) and
// rolls toward a computer trucker's lorry, which drives its own lane the
// other way. They pass side by side with room between their bodies.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "ai/rules/player_accessors.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/player_placement.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_moves.h"
#include "ai/world/road_network.h"
#include "platform/fs.h"
#include "testkit/recording_game_link.h"
#include "testkit/recording_vehicle_game_link.h"
#include "testkit/road_network_builder.h"
#include "testkit/sim_world.h"
#include "vehicles/tests/vehicle_world.h"
#include "vehicles/traffic/player_sync.h"
#include "vehicles/traffic/second_car.h"
#include "vehicles/traffic/sync_rules.h"
#include "vehicles/traffic/traffic_scan.h"
#include "vehicles/vehicle/vehicle_frame.h"

namespace oncoming_lorries_test {

using testkit::FixtureRoad;

constexpr double kFrame = 0.04;
constexpr float kSpeed = 12.0f;  // metres a second, each way
// The road runs along the fixture's long track toward +y.
constexpr float kRoadX = FixtureRoad::track.x;
constexpr float kRoadStart = 0.0f, kRoadEnd = 1500.0f;
constexpr float kTruckerStart = 100.0f, kPlayerStart = 700.0f;
// The gear request of the automatic box's drive.
constexpr int16_t kDriveGear = 100;

// The width of the sample world's main road east of Town AA.
double mainRoadWidth() {
    const testkit::RoadNetworkBuilder net = testkit::simWorldRoads();
    for (const auto& road : net.roads())
        if (net.nodes()[static_cast<size_t>(road.from)].name == "aa_entry" &&
            net.nodes()[static_cast<size_t>(road.to)].name == "ambush_police_1")
            return road.widths[0];
    return 0;
}

// Where a body's box lies across the road (x) in the world.
struct Across {
    float left, right;
};
Across acrossOf(const _Vehicle& v, const testkit::BodyBox& box) {
    const qvMatrix m = v.getM();
    Across a{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
    for (float sx : {-box.hx, box.hx})
        for (float sy : {box.y0, box.y1}) {
            const float x = m.row[3].x + m.row[0].x * sx + m.row[1].x * sy;
            a.left = std::min(a.left, x);
            a.right = std::max(a.right, x);
        }
    return a;
}

class OncomingLorriesTest : public vehicletest::VehicleWorld {
protected:
    bool solidBodies() const override { return true; }
    void SetUp() override {
        VehicleWorld::SetUp();
        scene.world.frameStep = kFrame;
        width = mainRoadWidth();
        ASSERT_GT(width, 0);
        testkit::RoadNetworkBuilder net("TEST");
        const int a = net.node("south", {kRoadX, kRoadStart, 0});
        const int b = net.node("north", {kRoadX, kRoadEnd, 0});
        net.road(a, b, 3).lastRoadWidth(width);
        platform::makeDirectory("ENV");
        ASSERT_TRUE(net.save("ENV/roads.way"));
        loadAIWorld("ENV", &aiLink);
        clearPlayers();
    }
    void TearDown() override {
        clearPlayers();
        shutdownAI();
        VehicleWorld::TearDown();
    }

    _Vehicle* build(int32_t id, AI_Player& p, const qvVector& at, const qvVector& direction) {
        qvMatrix m = translationMatrix(at.x, at.y, 1.2f);
        m.row[0] = qvVector(direction.y, -direction.x, 0);
        m.row[1] = direction;
        auto* model = new _SecondCar(id, scene.room, m, types.lorry);
        auto* v = new _Vehicle(&scene.world, model, 0, 0);
        v->player = p.selfId;
        p.setQvId(id);
        bindVehicleToPlayer(*v, *model, p.selfId);
        model->cmd.engineRequest = 1;
        v->set_V(direction * kSpeed, "OncomingLorriesTest");
        return v;
    }
    // Far from the player's lorry the trucker's is the simulation's: its
    // player moves along the route at its advised speed.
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

    double width = 0;
    testkit::RecordingGameLink aiLink;
    // The game follows the player's lorry: the computer lorries near it
    // drive on their physical models.
    testkit::RecordingVehicleGameLink vehicleLink;
};

TEST_F(OncomingLorriesTest, APlayersLorryInItsLaneAndAnOncomingTruckerPassWithoutContact) {
    // The player's lorry, rolling south in the middle of its lane.
    const float laneMiddle = static_cast<float>(width / 4);
    AI_Player& me = addPlayer("me");
    me.kind = kKindLive;
    const qvVector mine(kRoadX - laneMiddle, kPlayerStart, 0);
    me.setPosition(getPositionId(mine));
    _Vehicle* player = build(300000, me, mine, qvVector(0, -1, 0));
    vehicleLink.followed = player;

    // The trucker, driving north along the road.
    AI_Player& trucker = addPlayer("trucker");
    trucker.kind = kKindAI;
    const qvVector theirs(kRoadX + laneMiddle, kTruckerStart, 0);
    const PositionId place = getPositionId(theirs);
    trucker.setPosition(place);
    Route hops;
    const AI_Road& road = roadAt(place.road);
    hops.emplace_back(road.startNode->index, place.road);
    hops.emplace_back(road.endNode->index, RoadId());
    trucker.setRoute(hops);
    placePlayerOnRoute(trucker.selfId, toDvector3(theirs));
    _Vehicle* computer = build(300001, trucker, theirs, qvVector(0, 1, 0));
    secondCarOf(*computer)->preferredLane = 0;
    // The player drives on, its wheels straight, holding its speed.
    _Car_V& drive = *player->physicalModel();
    drive.cmd.gearRequest = kDriveGear;

    // Until they are well past each other: the least room between their
    // bodies while they are level, and how far the player's lorry strays.
    float leastRoom = std::numeric_limits<float>::max();
    float playerDrift = 0;
    bool met = false;
    for (int frame = 0; frame < 1500 && !met; ++frame) {
        scene.world.totalTime += kFrame;
        drive.cmd.analogBrake = 0;
        drive.cmd.analogSteer = 0;
        drive.cmd.analogThrottle = length(player->V) < kSpeed ? 0.6f : 0.0f;
        step(*player);
        moveKinematic(*computer);
        step(*computer);
        const qvVector p = player->getM().row[3], c = computer->getM().row[3];
        playerDrift = std::max(playerDrift, std::fabs(p.x - mine.x));
        const float gapAlong = std::fabs(p.y - c.y);
        if (gapAlong < testkit::kFixtureLorryBox.y1 - testkit::kFixtureLorryBox.y0) {
            const Across ours = acrossOf(*player, testkit::kFixtureLorryBox);
            const Across them = acrossOf(*computer, testkit::kFixtureLorryBox);
            leastRoom = std::min(leastRoom, them.left - ours.right);
        }
        met = c.y > p.y + 30;
    }
    ASSERT_TRUE(met) << "the lorries never passed each other";
    std::printf("road %.1f m wide: %.2f m between the lorries as they pass\n", width, leastRoom);
    // The player kept the middle of its lane.
    EXPECT_LT(playerDrift, 0.2f) << playerDrift;
    // A lorry's width and more between them as they pass.
    EXPECT_GT(leastRoom, 0.5f) << "road " << width << " m wide";
}

}  // namespace oncoming_lorries_test
