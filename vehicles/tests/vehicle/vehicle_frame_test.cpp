// The frame before the move (the switch word, fire between vehicles, the
// probe side, the leading corners) and the collision verdict.
#include "vehicles/vehicle/vehicle_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "physics/car_v.h"
#include "physics/physics_clock.h"
#include "render/group_nodes.h"
#include "testkit/fixture_road.h"
#include "testkit/recording_vehicle_game_link.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

// Tests the steps around a vehicle's move one at a time: the gate in locate, watching and step
// fineness, fire among neighbours, the swept sphere, the probe side, the leading corners and the
// collision verdict. No whole frame runs, so each test sets the clock, velocities, matrices or
// contact flags itself and then calls the step. The recording link plays the game's part,
// supplying the followed vehicle, the truck record and the replay state. The collision tests
// extend the same fixture with a player's lorry and a second car.
class VehicleFrameTest : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        scene.world.totalTime = 100;
        scene.world.frameStep = 0.1;
        background.setListCount(1);
        link.background = &background;
    }
    // The switch word is global and tests here clear bits in it, so both bits are set again for
    // whatever runs next.
    void TearDown() override {
        vehicleSwitchWord = kSwitchVehiclesMove | kSwitchNoRoadReport;
        VehicleWorld::TearDown();
    }
    void setTime(double t) { scene.world.totalTime = t; }
    qvGroupNode background{"Background_object"};
    testkit::RecordingVehicleGameLink link;
};

TEST_F(VehicleFrameTest, StoppedVehiclesOnlyWaitForTheNextFrame) {
    _Vehicle* v = fromData(types.car);
    v->V = qvVector(0, 5, 0);
    // A marker: it survives if locate returns before working out the step. The flags start at -1
    // likewise, to show that they are written even then.
    v->stepDisplacement = qvVector(7, 7, 7);
    vehicleSwitchWord &= ~kSwitchVehiclesMove;
    int flags = -1;
    EXPECT_EQ(v->locate(&flags), 0);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(v->stepDisplacement.x, 7);

    vehicleSwitchWord |= kSwitchVehiclesMove;
    EXPECT_EQ(v->locate(&flags), 1);
    // 5 m/s over a frame of 0.1 s.
    EXPECT_NEAR(v->stepDisplacement.y, 0.5f, 1e-5);
    EXPECT_EQ(flags & (kMoveModelUpright | kMoveReportRoad | kMoveHelicopter), 0);
}

TEST_F(VehicleFrameTest, DrivenVehicleOnItsWheelsAsksForTheUprightMove) {
    _Vehicle* v = onModel(types.smallLorry);
    // The upright move is asked for when the model is not blocked and the vehicle does not move
    // freely, so both are set explicitly.
    v->physicalModel()->blockedFlag = 0;
    v->freeMoving = 0;
    // This bit works the other way round: while it is set, the road report flag stays off.
    vehicleSwitchWord &= ~kSwitchNoRoadReport;
    int flags = 0;
    ASSERT_EQ(v->locate(&flags), 1);
    EXPECT_NE(flags & kMoveModelUpright, 0);
    EXPECT_NE(flags & kMoveReportRoad, 0);
    v->runMove(flags);
}

TEST_F(VehicleFrameTest, TheFollowedVehicleWatchesAndSetsHowFinelyOthersStep) {
    _Vehicle* watched = onModel(types.car, translationMatrix(0, 0, 1.2f));
    _Vehicle* near = onModel(types.smallLorry, translationMatrix(0, 20, 1.2f));
    _Vehicle* far = onModel(types.smallLorry, translationMatrix(0, 60, 1.2f));
    int flags = 0;
    // Nobody followed: every model steps as it did.
    for (_Vehicle* v : {near, far}) {
        // With nobody followed, locate must leave the step mode as it finds it.
        v->physicalModel()->stepMode = 1;
        ASSERT_EQ(v->locate(&flags), 1);
        EXPECT_EQ(v->firstObserver, nullptr);
        EXPECT_EQ(v->physicalModel()->stepMode, 1);
    }
    link.followed = watched;
    for (_Vehicle* v : {near, far}) ASSERT_EQ(v->locate(&flags), 1);
    EXPECT_EQ(near->firstObserver, watched);
    // Closeness alone counts for another station's body as observer.
    EXPECT_EQ(near->physicalModel()->stepMode, 1);
    // Now the 20 m between watched and near count and near goes to mode 3, while far, 60 m away,
    // keeps mode 1.
    watched->isReplica = 1;
    for (_Vehicle* v : {near, far}) ASSERT_EQ(v->locate(&flags), 1);
    EXPECT_EQ(near->physicalModel()->stepMode, 3);
    EXPECT_EQ(far->physicalModel()->stepMode, 1);
    // The viewer moves on: the observer follows it.
    link.followed = far;
    ASSERT_EQ(near->locate(&flags), 1);
    EXPECT_EQ(near->firstObserver, far);
    // near still refers to far from the last locate. The next locate has to replace that observer,
    // here with null.
    delete far;
    link.followed = nullptr;
    ASSERT_EQ(near->locate(&flags), 1);
    EXPECT_EQ(near->firstObserver, nullptr);
}

TEST_F(VehicleFrameTest, BurningNeighbourSetsAVehicleSmoulderingAfterFiveSeconds) {
    struct Case {
        float apart;
        bool catches;
    };
    // The fire reaches across 3 m but not across 4 m.
    for (const Case c : {Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(c.apart);
        setTime(100);
        _Vehicle* parked = fromData(types.car, translationMatrix(0, 0, 1));
        _Vehicle* burning = fromData(types.car, translationMatrix(c.apart, 0, 1));
        burning->fire.ignite();
        // The clock moves second by second, with the neighbour list refreshed before the fire step
        // that reads it.
        for (int s = 1; s <= 5; ++s) {
            setTime(100 + s);
            parked->findNeighbours();
            parked->catchFireFromNeighbours();
        }
        EXPECT_EQ(parked->fire.state(), kFireNone);  // five seconds are not more than five
        // Six seconds after ignition the time is past five. The neighbours found at 105 are still
        // in use.
        setTime(106);
        parked->catchFireFromNeighbours();
        EXPECT_EQ(parked->fire.state(), c.catches ? kFireSmouldering : kFireNone);
        // Both go before the next case, or the burning car would be a neighbour there as well.
        delete parked;
        delete burning;
    }
}

TEST_F(VehicleFrameTest, AnExtinguisherPutsOutAFireThatHeldFiveSeconds) {
    _Vehicle* v = fromData(types.car);
    TechSystem& ext = v->ownTech[kExtinguisherSystem];
    ext.level = 1;
    ext.setState(1);
    v->fire.ignite();
    // Exactly five seconds do not trigger the extinguisher; 5.5 do. The step that looks at the
    // neighbours' fires also looks after the vehicle's own.
    setTime(105);
    v->catchFireFromNeighbours();
    EXPECT_EQ(v->fire.state(), kFireBurning);
    setTime(105.5);
    v->catchFireFromNeighbours();
    EXPECT_EQ(v->fire.state(), kFirePutOut);
}

TEST_F(VehicleFrameTest, FireWearsTheEngineAndTheExtinguisherTakesItsChargeOffTheTruckRecord) {
    _Vehicle* v = onModel(types.smallLorry);
    v->player = PlayerId{4, 1};
    TechSystem& ext = v->ownTech[kExtinguisherSystem];
    ext.level = 1;
    ext.setState(1);
    _Car_V* m = v->physicalModel();
    // Both start undamaged, so the wear can be read straight off the state.
    m->tech[TS_ENGINE].setState(1);
    m->tech[TS_FUEL].setState(1);
    // Flag 1 and value 0.5, that is two of four charges.
    link.truckRecord[kTruckRecordExtinguisher] = {1, 0.5};

    v->fire.ignite();
    setTime(102);
    v->catchFireFromNeighbours();
    // One step of fire costs the engine its share of a minute, so sixty seconds would use it up.
    // The fuel system wears at a fifth of that rate.
    const float wear = physicsDt() / 60;
    ASSERT_GT(wear, 0);
    EXPECT_NEAR(m->tech[TS_ENGINE].state(), 1 - wear, 1e-6);
    EXPECT_NEAR(m->tech[TS_FUEL].state(), 1 - 0.2f * wear, 1e-6);
    // Wear alone does not touch the truck record; it is stored when a charge is spent.
    EXPECT_EQ(link.truckRecordStores, 0);

    setTime(105.5);
    v->catchFireFromNeighbours();
    EXPECT_EQ(v->fire.state(), kFirePutOut);
    EXPECT_EQ(link.truckRecordStores, 1);
    // One charge is a quarter: 0.5 - 0.25 = 0.25, and the flag stays while something is left.
    EXPECT_DOUBLE_EQ(link.truckRecord[kTruckRecordExtinguisher].value, 0.25);
    EXPECT_EQ(link.truckRecord[kTruckRecordExtinguisher].flag, 1);

    // The last charge (the player's second vehicle) empties the entry and
    // clears its flag.
    _Vehicle* second = onModel(types.smallLorry, translationMatrix(20, 0, 1.2f));
    // The same player id leads to the same record entry. The second lorry's own extinguisher is
    // full, but the entry has one charge left and goes to 0.
    second->player = v->player;
    second->ownTech[kExtinguisherSystem].level = 1;
    second->ownTech[kExtinguisherSystem].setState(1);
    second->fire.ignite();
    // 5.5 s after this fire was lit at 105.5.
    setTime(111);
    second->catchFireFromNeighbours();
    EXPECT_EQ(link.truckRecordStores, 2);
    EXPECT_DOUBLE_EQ(link.truckRecord[kTruckRecordExtinguisher].value, 0);
    EXPECT_EQ(link.truckRecord[kTruckRecordExtinguisher].flag, 0);
}

TEST_F(VehicleFrameTest, TheSweptSphereFindsTheGroundTheStepCrossed) {
    _Vehicle* v = onModel(types.smallLorry);
    v->physicalModel()->blockedFlag = 0;
    v->setM(scene.room, translationMatrix(0, 0, 10));
    // The sweep runs from the saved position to the present one, so the state is saved at height
    // 10 before the move to -3 and the path crosses the ground. The second sweep climbs from 10 to
    // 14 and must meet nothing.
    v->savePrevState();
    v->setM(scene.room, translationMatrix(0, 0, -3));
    NodeQuery q;
    ASSERT_NE(v->fillQuery(q) & kCollideHit, 0);
    EXPECT_GT(q.hitNormal.z, 0.9f);
    v->setM(scene.room, translationMatrix(0, 0, 10));
    v->savePrevState();
    v->setM(scene.room, translationMatrix(0, 0, 14));
    EXPECT_EQ(v->fillQuery(q) & kCollideHit, 0);
}

TEST_F(VehicleFrameTest, ProbeSwitchesToTheRearWhenTheWayIsClear) {
    _Vehicle* v = fromData(types.car);
    v->savePrevState();
    ASSERT_EQ(v->probeSide, 1);
    // Too slow to count as moving, so the side is kept.
    v->V = qvVector(0, 0.005f, 0);  // standing
    v->updateProbeSide();
    EXPECT_EQ(v->probeSide, 1);
    v->V = qvVector(0, 3, 0);  // forwards: the front keeps leading
    v->updateProbeSide();
    EXPECT_EQ(v->probeSide, 1);
    // Backing up turns the side to -1, and the reference point for the others changes to the rear
    // probe point with it. Driving forwards brings both back.
    v->V = qvVector(0, -3, 0);
    v->updateProbeSide();
    EXPECT_EQ(v->probeSide, -1);
    EXPECT_EQ(v->out.refPoint.y, v->rearProbePoint.y);
    v->V = qvVector(0, 3, 0);
    v->updateProbeSide();
    EXPECT_EQ(v->probeSide, 1);
    EXPECT_EQ(v->out.refPoint.y, v->frontProbePoint.y);
}

// Backing up, the probe moves to the rear only when spheres of both probe
// radii pass clear from the front probe point to the rear one. Here the car
// faces -y with its rear beside the end of the fixture's wall and its front
// past that end: a sphere wider than the gap to the wall meets the wall's end.
TEST_F(VehicleFrameTest, ProbeSwitchesOnlyAfterTwoClearSweeps) {
    struct Case {
        const char* name;
        float first, second;  // probe radii as shares of the gap to the wall
        int side;
    };
    const Case cases[] = {
        {"both clear", 0.5f, 0.5f, -1},
        {"the first sweep meets the wall", 1.5f, 0.5f, 1},
        {"the second sweep meets the wall", 0.5f, 1.5f, 1},
    };
    const float wallEnd = -100;  // the wall runs along +y from here
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _Vehicle* v = fromData(types.car);
        const qvVector f = v->frontProbePoint, r = v->rearProbePoint;
        // The body is placed at z = 1, so h is the world height of the lower probe point. The
        // widest radius used is 1.5 * h / 2 = 0.75 h, which still clears the road.
        const float h = std::min(f.z, r.z) + 1;  // above the road: the spheres must stay clear of it
        const float gap = h / 2;
        qvMatrix at = rotationZ(static_cast<float>(M_PI));
        // The half turn negates x and y. The front point therefore lands at wallX - gap, exactly
        // one gap from the wall, and the two probe points lie equally far before and past the
        // wall's end. The assertions below confirm the latter.
        at.row[3] = qvVector(testkit::FixtureRoad::wallX - gap + f.x, wallEnd + (f.y + r.y) / 2, 1);
        v->setM(scene.room, at);
        v->savePrevState();
        ASSERT_EQ(v->probeSide, 1);
        ASSERT_LT(v->M.transformPoint(f).y, wallEnd);
        ASSERT_GT(v->M.transformPoint(r).y, wallEnd);
        // clearance3 is the radius of the first sweep and clearance1 that of the second. Half the
        // gap passes and one and a half gaps meet the wall, so each failing case blocks a single
        // sweep.
        v->out.clearance3 = c.first * gap;
        v->out.clearance1 = c.second * gap;
        v->V = qvVector(0, 3, 0);  // backing up
        v->updateProbeSide();
        EXPECT_EQ(v->probeSide, c.side);
        delete v;
    }
}

TEST_F(VehicleFrameTest, LeadingCornersFollowTheMotionZeroComponentsCountingBothWays) {
    _Vehicle* v = fromData(types.car);
    const qvVector corners[4] = {{-1, 2, 0}, {1, 2, 0}, {-1, -2, 0}, {1, -2, 0}};
    v->nBallPoints = 4;
    for (int k = 0; k < 4; ++k) v->ballPoints[k] = corners[k];
    // The matrix and its inverse are set together. As identities they make body and world axes
    // agree, so the corners can be read directly against the velocity.
    v->M = qvMatrix();
    v->invM = qvMatrix();
    struct Case {
        const char* name;
        qvVector V, iW;
        int want[4];
    };
    // A corner leads if it lies ahead of its own motion along at least one axis; a zero component
    // does not make it lead. Moving at (3, 3), the corner (-1, 2) is behind in x but ahead in y
    // and leads, while (-1, -2) is behind in both and trails. When turning on the spot, each
    // corner is ahead along one axis and behind along the other, whichever way it turns.
    const Case cases[] = {
        {"forwards", {0, 5, 0}, {}, {1, 1, 0, 0}},
        {"backwards", {0, -5, 0}, {}, {0, 0, 1, 1}},
        {"to the right", {5, 0, 0}, {}, {0, 1, 0, 1}},
        {"standing: every corner trails", {}, {}, {0, 0, 0, 0}},
        {"forwards and right", {3, 3, 0}, {}, {1, 1, 0, 1}},
        {"turning on the spot: no corner lies behind the motion", {}, {0, 0, 1}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v->V = c.V;
        v->iW = c.iW;
        v->updateLeadingCorners();
        for (int k = 0; k < 4; ++k) EXPECT_EQ(v->leadingCorner[k], c.want[k]) << k;
    }
}

// Stages a collision without running a move: the contact flag, the owner that was hit and the
// velocities are written directly, so judgeCollision is tested by itself.
class CollisionVerdictTest : public VehicleFrameTest {
protected:
    // The player's lorry at `mine` m/s along Y hit the car, whose velocity
    // went from `before` to `after`.
    _MovingItem* collide(float mine, const qvVector& before, const qvVector& after) {
        // The player's velocity does not change. What is judged is the change of the other
        // vehicle, from before to after.
        player->prevV = player->V = qvVector(0, mine, 0);
        player->collisionFlags |= _MovingItem::kContact;
        player->contactRecord.hitOwner = other->queryOwner();
        other->prevV = before;
        other->V = after;
        return player->judgeCollision();
    }
    void SetUp() override {
        VehicleFrameTest::SetUp();
        player = fromData(types.smallLorry, translationMatrix(0, 0, 1));
        other = fromData(types.car, translationMatrix(0, 8, 1));
        // Without this no verdict is given, as the last test shows.
        player->setVip(true);
        player->savePrevState();
    }
    _Vehicle* player = nullptr;
    _Vehicle* other = nullptr;
};

TEST_F(CollisionVerdictTest, RammingAParkedCarIsKindSixAndReportedOnce) {
    EXPECT_EQ(collide(20, {}, {0, 12, 0}), other);
    int kind = -1;
    float severity = -1;
    EXPECT_EQ(player->takeCollisionReport(&kind, &severity), other);
    EXPECT_EQ(kind, 6);
    // The change is 12; 3 is taken off before it is scaled by the mass, and the root is taken
    // last.
    EXPECT_NEAR(severity, std::sqrt((12 - 3) * other->mass * 2.5e-05f), 1e-5);
    EXPECT_EQ(player->collisionReport.hold, 0);
    // Still answers after takeCollisionReport, so taking the report does not wipe what this call
    // returns.
    EXPECT_EQ(player->getCollisionReport(&kind, &severity), other);
    EXPECT_EQ(kind, 6);

    // A later judgement without a contact clears this frame's kind.
    player->collisionFlags = 0;
    EXPECT_EQ(player->judgeCollision(), nullptr);
    EXPECT_EQ(player->takeCollisionReport(&kind, &severity), nullptr);
    EXPECT_EQ(kind, 0);
}

TEST_F(CollisionVerdictTest, SmallAndWildVelocityChanges) {
    struct Case {
        const char* name;
        qvVector after;
        bool result;
        bool reported;
    };
    // Three outcomes around the limits: a change of 1.5 is ignored, 2.5 names the other vehicle
    // without making a report, and 120 is thrown out as too large to be a real hit.
    const Case cases[] = {
        {"1.5: nothing", {0, 1.5f, 0}, false, false},
        {"2.5: the other vehicle, no report", {0, 2.5f, 0}, true, false},
        {"120: nothing", {0, 120, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty report, so no kind or hold carries over from the case before.
        player->collisionReport = CollisionReport();
        EXPECT_EQ(collide(20, {}, c.after) != nullptr, c.result);
        int kind = -1;
        float severity = -1;
        EXPECT_EQ(player->takeCollisionReport(&kind, &severity) != nullptr, c.reported);
    }
}

TEST_F(CollisionVerdictTest, KindZeroIsHeldForTenSecondsAndAThirdOfTheSpeed) {
    // The other vehicle was faster: no kind-6 override, kind 0, held.
    EXPECT_EQ(collide(6, {0, -20, 0}, {0, -10, 0}), other);
    EXPECT_EQ(player->collisionReport.hold, 1);
    // 10 s plus a third of the player's speed of 6 gives 12 s.
    EXPECT_NEAR(player->collisionReport.holdTime, 10 + 6.0f / 3, 1e-5);
    const double at = physicsTime();
    // 11 s is inside the 12 s hold, so even a hard hit is not judged; at 12.5 s the same hit is
    // and gets kind 6.
    setTime(at + 11);  // within the hold: no judgement
    EXPECT_EQ(collide(20, {}, {0, 12, 0}), nullptr);
    setTime(at + 12.5);
    EXPECT_EQ(collide(20, {}, {0, 12, 0}), other);
    EXPECT_EQ(player->collisionReport.kind, 6);
}

TEST_F(CollisionVerdictTest, OnlyThePlayersLiveCollisionsAreJudged) {
    player->setVip(false);
    EXPECT_EQ(collide(20, {}, {0, 12, 0}), nullptr);
    player->setVip(true);
    // In a replay the same collision is not judged again.
    link.replay = true;
    EXPECT_EQ(collide(20, {}, {0, 12, 0}), nullptr);
    link.replay = false;
    // A contact whose owner is null hit no vehicle, so there is nobody to name.
    player->contactRecord.hitOwner = nullptr;
    player->collisionFlags |= _MovingItem::kContact;
    EXPECT_EQ(player->judgeCollision(), nullptr);
}

}  // namespace
