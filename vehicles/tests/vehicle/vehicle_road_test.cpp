// The road verdicts on a collision of the player's vehicle, and the road
// report of a vehicle standing on a road of the simulation's network.
#include "vehicles/vehicle/vehicle_road.h"

#include <gtest/gtest.h>

#include "ai/world/ai_life_cycle.h"
#include "platform/fs.h"
#include "testkit/recording_game_link.h"
#include "testkit/recording_vehicle_game_link.h"
#include "testkit/road_network_builder.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

// A road along +y with its centre line on x = 0, travelled along +y.
VehicleRoadPlace roadAlongY(float halfWidth, int32_t flags = 0) {
    VehicleRoadPlace p;
    p.halfWidth = halfWidth;
    p.lanes = std::max(1, static_cast<int>(halfWidth / kRoadLaneWidth));
    p.tangent = qvVector(0, 1, 0);
    p.flags = flags;
    p.ends[0] = NodeId(3);
    p.ends[1] = NodeId(4);
    return p;
}

// The vehicle at (x, 0) heading along `heading` (unit, in the ground).
qvMatrix standing(float x, const qvVector& heading) {
    qvMatrix m;
    m.row[1] = heading;
    m.row[0] = cross(heading, qvVector(0, 0, 1));
    m.row[2] = qvVector(0, 0, 1);
    m.row[3] = qvVector(x, 0, 0);
    return m;
}

struct Oncoming {
    bool ahead = false;
    int asked = 0;
};

bool askOncoming(void* context) {
    Oncoming& o = *static_cast<Oncoming*>(context);
    ++o.asked;
    return o.ahead;
}

TEST(RoadVerdict, KindsByHowThePlayerMetTheRoad) {
    const qvVector corners[] = {qvVector(-0.9f, 2.1f, 0), qvVector(0.9f, 2.1f, 0), qvVector()};
    struct Case {
        const char* name;
        float halfWidth;
        float x;
        qvVector heading, velocity;
        bool oncomingAhead;
        int kind;
        int32_t otherFlags = 0;
        bool otherRoad = false;
    };
    const qvVector along(0, 1, 0), against(0, -1, 0), across(1, 0, 0);
    const std::vector<Case> cases = {
        {"in its own lane going along", 3.5f, 1.75f, along, along * 10, false, 0},
        {"against the traffic off the centre", 3.5f, 1.75f, against, against * 10, false, 1},
        {"against the traffic on a road of two lanes a side", 7.5f, 1.75f, against, against * 10, false, 2},
        {"reversing into the other", 3.5f, 1.75f, along, against * 5, false, 3},
        {"turning across the road", 3.5f, 1.0f, across, across * 8, false, 2},
        {"standing across the road", 3.5f, 1.0f, across, qvVector(), false, 4},
        {"standing in a narrow lane", 3.5f, 1.75f, along, qvVector(), false, 0},
        {"pulling out with room and no one coming", 7.5f, 1.75f, along, qvVector(), false, 4},
        {"pulling out in front of oncoming traffic", 7.5f, 1.75f, along, qvVector(), true, 0},
        {"far off the road", 3.5f, 20.0f, across, across * 8, false, 0},
        {"the other on another road", 3.5f, 1.0f, across, across * 8, false, 0, 0, true},
        {"the other's road is not shared", 3.5f, 1.0f, across, across * 8, false, 0, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoadVerdictCase v;
        v.mine = roadAlongY(c.halfWidth);
        v.other = roadAlongY(c.halfWidth, c.otherFlags);
        if (c.otherRoad) v.other.ends[1] = NodeId(9);
        v.start = standing(c.x, c.heading);
        v.mine.point = qvVector(0, 0, 0);
        v.startV = c.velocity;
        v.leading = corners;
        v.leadingCount = 3;
        Oncoming o{c.oncomingAhead};
        v.oncomingAhead = askOncoming;
        v.context = &o;
        EXPECT_EQ(roadVerdict(v), c.kind);
    }
}

TEST(RoadVerdict, OvertakingOverTheCentreLineOfAOneLaneRoad) {
    // On the road's lanes the band reaches only 2 m over the centre line:
    // a leading corner further over does not count, the next one does, and
    // the two lateral extremes show the line was crossed.
    VehicleRoadPlace road = roadAlongY(3.5f);
    road.onRoad = 1;
    const qvVector corners[] = {qvVector(-2.6f, 2, 0), qvVector(0.4f, 2, 0), qvVector()};
    RoadVerdictCase v;
    v.mine = v.other = road;
    v.start = standing(0, qvVector(0, 1, 0));
    v.startV = qvVector(0, 15, 0);
    v.leading = corners;
    v.leadingCount = 3;
    EXPECT_EQ(roadVerdict(v), 5);
    v.mine.lanes = v.other.lanes = 2;
    EXPECT_EQ(roadVerdict(v), 0);
}

class RoadReportTest : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        platform::makeDirectory("ENV");
        ASSERT_TRUE(testkit::RoadNetworkBuilder::chain(2, 100.0).save("ENV/roads.way"));
        loadAIWorld("ENV", &aiLink);
    }
    void TearDown() override {
        shutdownAI();
        VehicleWorld::TearDown();
    }
    testkit::RecordingGameLink aiLink;
    testkit::RecordingVehicleGameLink link;
};

TEST_F(RoadReportTest, AVehicleOnTheRoadReportsItsWidthPointAndSides) {
    PositionId place;
    place.road = RoadId(0);
    place.offset = 0.3;
    link.roads.push_back({0, 100, -5, 5, place});
    _Vehicle* v = fromData(types.car, translationMatrix(30, 1.5f, 1));
    v->reportRoadPosition = 1;
    v->reportRoad();
    EXPECT_EQ(v->reportRoadPosition, 1);
    const _Vehicle::RoadReport& r = v->roadReport;
    EXPECT_FLOAT_EQ(r.halfWidth, 2.0f);  // the fixture roads are 4 m wide
    EXPECT_NEAR(r.point.x, 30, 1e-3);
    EXPECT_NEAR(r.point.y, 0, 1e-3);
    EXPECT_NEAR(length(r.tangent), 1, 1e-5);
    EXPECT_NEAR(std::fabs(r.tangent.x), 1, 1e-5);
    // The side is Z × the tangent: to the left of the direction of travel.
    EXPECT_NEAR(r.side.x, 0, 1e-5);
    EXPECT_NEAR(r.side.y, r.tangent.x, 1e-5);
    EXPECT_EQ(r.offRoad, 1);  // a road whose flags close neither half

    v->set_Pos(scene.room, translationMatrix(30, 40, 1));
    const _Vehicle::RoadReport before = r;
    v->reportRoad();
    EXPECT_EQ(v->reportRoadPosition, 0);
    EXPECT_EQ(r.point.x, before.point.x);  // the report stands as it was
}

}  // namespace
