// The state clamp and the mean ground of the wheels.
#include "vehicles/vehicle/vehicle_physics_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "effects/room_effects.h"
#include "effects/traces.h"
#include "moving/moving_world.h"
#include "net/net_station.h"
#include "render/collision_shape.h"
#include "render/group_nodes.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/recording_moving_world.h"
#include "testkit/recording_vehicle_game_link.h"
#include "vehicles/tests/vehicle_world.h"
#include "vehicles/vehicle/vehicle_frame.h"

namespace {

using VehicleLimitTest = vehicletest::VehicleWorld;

// Returns a touching contact with a fresh query. Assigning it replaces the wheel's whole contact,
// so a hit tag has to be set after the assignment, not before.
WheelContact contact(const qvVector& point, const qvVector& normal) {
    WheelContact c;
    c.point = point;
    c.normal = normal;
    c.onGround = 1;
    return c;
}

// Walks down the fallbacks of limit() in order: the velocity itself, then the previous one, then
// the velocity scaled down, then zero. For 150 with 150 before it, neither is usable and the
// length is cut to 50; at 200000 even the direction is given up.
TEST_F(VehicleLimitTest, VelocityFallsBackToThePreviousOrIsTamed) {
    struct Case {
        const char* name;
        float v, previous;
        float want;  // the length kept
    };
    const Case cases[] = {
        {"sane velocity kept", 60, 20, 60},
        {"wild velocity, sane previous", 150, 20, 20},
        {"both wild: scaled to 50", 150, 150, 50},
        {"both beyond 100000: stopped", 200000, 200000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _Vehicle* v = fromData(types.car);
        v->V = qvVector(c.v, 0, 0);
        v->prevV = qvVector(c.previous, 0, 0);
        EXPECT_EQ(v->limit(), 0);
        EXPECT_NEAR(v->V.x, c.want, 1e-3);
        EXPECT_EQ(v->V.y, 0);
        delete v;
    }
}

TEST_F(VehicleLimitTest, OnlyAnEnormousSpinIsReplaced) {
    _Vehicle* v = fromData(types.car);
    v->savePrevState();  // the previous spin is zero
    v->iW = qvVector(50, 0, 0);
    v->limit();
    // Kept by the clamp (the body's own setter then cuts it to 10).
    EXPECT_GT(v->iW.x, 9.9f);

    // This is beyond what the clamp lets through, so the spin saved by savePrevState, zero here,
    // takes its place.
    v->iW = qvVector(200000, 0, 0);
    v->limit();
    EXPECT_EQ(v->iW.x, 0);
}

TEST_F(VehicleLimitTest, PositionOutsideTheWorldGoesBackToTheStoredMatrix) {
    _Vehicle* v = fromData(types.car);
    v->savePrevState();
    const qvVector kept = v->prevM.row[3];
    // Only the current position is spoilt; the stored matrix is still inside the world and
    // supplies the replacement.
    v->M.row[3] = qvVector(20000, 0, 0);
    v->limit();
    EXPECT_EQ(v->M.row[3].x, kept.x);

    v->M.row[3] = qvVector(0, 0, NAN);
    // Now the stored position is outside as well, so there is nothing to go back to and limit()
    // ends the process with code 1.
    v->prevM.row[3] = qvVector(0, -16000, 0);
    // The death test runs limit() in a child process, so this process lives on and can look at
    // what the child left behind.
    EXPECT_EXIT(v->limit(), testing::ExitedWithCode(1), "");
    // The child's memory is gone, so its message is read back from the log file it wrote; this has
    // to follow the exit above.
    std::ifstream log("warn.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("limit: #1"), std::string::npos) << text;
}

TEST_F(VehicleLimitTest, MeanGroundOfTheTouchingWheels) {
    _Vehicle* v = onModel(types.smallLorry);
    _Car_V& m = *v->physicalModel();
    // With no wheel down the function returns false and leaves both outputs as they were, hence
    // the 7 that is still there afterwards.
    for (WheelContact& w : m.wheel) w.onGround = 0;
    qvVector point(7, 7, 7), normal(7, 7, 7);
    EXPECT_FALSE(averageGroundContact(m, 4, point, normal));
    EXPECT_EQ(point.x, 7);

    m.wheel[0] = contact({0, 0, 0}, {0, 0, 1});
    m.wheel[2] = contact({2, 4, 0}, {0, 1, 0});
    m.wheel[5] = contact({100, 100, 100}, {1, 0, 0});  // beyond the count asked
    ASSERT_TRUE(averageGroundContact(m, 4, point, normal));
    // The sum is divided by the two touching wheels, not by the four asked for: (0 + 2) / 2 = 1
    // and (0 + 4) / 2 = 2.
    EXPECT_FLOAT_EQ(point.x, 1);
    EXPECT_FLOAT_EQ(point.y, 2);
    // The normals are averaged without being brought back to unit length: (0,0,1) and (0,1,0) give
    // (0, 0.5, 0.5), about 0.71 long.
    EXPECT_FLOAT_EQ(normal.y, 0.5f);
    EXPECT_FLOAT_EQ(normal.z, 0.5f);
}

}  // namespace

namespace {

class PhysicsTransferTest : public vehicletest::VehicleWorld {
protected:
    // A lorry whose body frame is the world's, its wheels off the ground.
    _Vehicle* lorry() {
        _Vehicle* v = onModel(types.smallLorry);
        // The matrix and its inverse are set together; with both at identity, the world points
        // given to the wheels read the same in the body's frame.
        v->M = v->invM = qvMatrix();
        for (WheelContact& w : v->physicalModel()->wheel) w.onGround = 0;
        return v;
    }
};

TEST_F(PhysicsTransferTest, CornersOutOfReachOfTheRecordAreNotInContact) {
    _Vehicle* v = lorry();
    _Car_V& m = *v->physicalModel();
    TagRecord road;
    road.code = 1;
    const float ref = v->netVehIn.referenceHeight;
    m.wheel[0] = contact({-1, 2, ref - 0.2f}, {0, 0, 1});
    m.wheel[0].query.hitTag = &road;
    m.wheel[1] = contact({1, 2, ref - 4}, {0, 0, 1});  // 4 below: beyond the record's reach
    // The step record is optional: with null the network input is still filled from the wheels.
    v->takePhysicsStep(nullptr);
    // Both touching wheels appear in the mask, 0x3 being bits 0 and 1. The corner flags are the
    // stricter of the two and leave out the wheel beyond reach.
    EXPECT_EQ(v->netVehIn.contactMask, 0x3);
    EXPECT_EQ(v->netVehIn.cornerFlags[0], 1);
    EXPECT_FLOAT_EQ(v->netVehIn.cornerPoints[0].z, ref - 0.2f);
    EXPECT_EQ(v->netVehIn.cornerFlags[1], 0);
    // A corner out of reach gets neutral values, height 0 and a normal pointing up, instead of the
    // wheel's real contact.
    EXPECT_EQ(v->netVehIn.cornerPoints[1].z, 0);
    EXPECT_EQ(v->netVehIn.cornerNormals[1].z, 1);
    EXPECT_EQ(v->netVehIn.cornerFlags[2], 0);
    // The tag is a local of this test, while the wheel belongs to a vehicle that is not deleted
    // here, so the pointer is taken back before it would dangle.
    m.wheel[0].query.hitTag = nullptr;
}

TEST_F(PhysicsTransferTest, StepRecordTakesTheGroundOfTheTouchingWheels) {
    _Vehicle* v = lorry();
    _Car_V& m = *v->physicalModel();
    VehicleStepRecord r;
    v->takePhysicsStep(&r);
    EXPECT_EQ(r.contacts, 0);
    EXPECT_EQ(r.groundValid, 0);

    // Three wheels on a slope rising along Y.
    m.wheel[0] = contact({-1, 2, 0.2f}, {0, 0, 1});
    m.wheel[1] = contact({1, 2, 0.2f}, {0, 0, 1});
    m.wheel[2] = contact({-1, -2, -0.2f}, {0, 0, 1});
    v->takePhysicsStep(&r);
    // The same 2 is expected further down with just two wheels touching, so this is not a count of
    // the wheels.
    EXPECT_EQ(r.contacts, 2);
    ASSERT_EQ(r.groundValid, 1);
    // The slope comes from the contact points, since the wheels' own normals all point straight
    // up. The points rise 0.4 over 4 along Y, so the normal lies along (0, -0.1, 1), and at unit
    // length its y is -0.1 / 1.005 = -0.0995.
    EXPECT_NEAR(r.groundNormal.y, -0.0995f, 1e-3);
    EXPECT_GT(r.groundNormal.z, 0.99f);
    // The ground point is the mean of the three contacts: (0.2 + 0.2 - 0.2) / 3.
    EXPECT_NEAR(r.groundPoint.z, 0.2f / 3, 1e-5);
    EXPECT_EQ(r.surface[3], nullptr);

    // A wall under the wheels is no ground.
    m.wheel[1] = contact({1, 2, 0.2f}, {1, 0, 0});
    m.wheel[2].onGround = 0;
    m.upNormal = qvVector(1, 0, 0);
    // The record still holds the 1 from the step before, so the step has to write the 0 itself; a
    // record may be used again without being cleared.
    v->takePhysicsStep(&r);
    EXPECT_EQ(r.groundValid, 0);
    EXPECT_EQ(r.contacts, 2);
}

TEST_F(PhysicsTransferTest, StepRecordCarriesTheModelsMotionAndState) {
    _Vehicle* v = lorry();
    _Car_V& m = *v->physicalModel();
    // The values differ from field to field, so two fields swapped in the copying would show.
    m.shownV = qvVector(1, 2, 3);
    m.shownW = qvVector(0, 0, 0.5f);
    m.shownAcceleration = qvVector(0, 4, 0);
    m.shownSpeed = 3.7f;
    m.shownGroundSpeed = 2.2f;
    m.shownSteerAngle = -0.3f;
    m.shownMass = 9000;
    m.shownTach = 1500;
    m.shownThrottle = 0.6f;
    m.shownBraking = 1;
    m.blockedFlag = 1;
    m.meanGrip = 0.8f;
    m.maxContactExt = 0.12f;
    m.inWater = 1;
    m.waterDepth = 0.4f;
    // Three wheels down at (-1, 2), (1, 2) and (-1, -2) span a plane, which makes the ground
    // valid; the grip and spring values are checked only under that condition.
    for (int i = 0; i < 3; ++i)
        m.wheel[i] = contact({i == 1 ? 1.0f : -1.0f, i < 2 ? 2.0f : -2.0f, 0}, {0, 0, 1});
    VehicleStepRecord r;
    v->takePhysicsStep(&r);
    EXPECT_EQ(r.velocity.z, 3);
    EXPECT_EQ(r.angularVelocity.z, 0.5f);
    EXPECT_EQ(r.acceleration.y, 4);
    EXPECT_FLOAT_EQ(r.speed, 3.7f);
    EXPECT_FLOAT_EQ(r.groundSpeed, 2.2f);
    EXPECT_FLOAT_EQ(r.steering, -0.3f);
    EXPECT_FLOAT_EQ(r.mass, 9000);
    EXPECT_FLOAT_EQ(r.engineSpeed, 1500);
    EXPECT_FLOAT_EQ(r.throttle, 0.6f);
    EXPECT_EQ(r.braking, 1);
    EXPECT_EQ(r.tippedOver, 1);
    ASSERT_EQ(r.groundValid, 1);
    EXPECT_FLOAT_EQ(r.groundGrip, 0.8f);
    EXPECT_FLOAT_EQ(r.groundSpring, 0.12f);
    EXPECT_FLOAT_EQ(r.waterDepth, 0.4f);
    // Out of the water the depth is 0 whatever the model last measured.
    m.inWater = 0;
    v->takePhysicsStep(&r);
    EXPECT_EQ(r.waterDepth, 0);
}

TEST_F(PhysicsTransferTest, AMineContactGoesToTheOtherStationsUnlessItIsOfTheQuietKind) {
    _Vehicle* v = lorry();
    _Car_V& m = *v->physicalModel();
    struct Case {
        const char* name;
        int contact, kind, flags;
        bool signal, kept;
    };
    // The request decides whether the contact is taken from the model, and the kind decides
    // whether taking it raises the signal. Kind 2 is therefore used up silently, while a contact
    // nobody asked for stays for a later step.
    const Case cases[] = {
        {"reported", 1, 1, VehicleStepRecord::kReportMines, true, false},
        {"kind 2 sets nothing", 1, 2, VehicleStepRecord::kReportMines, false, false},
        {"not asked for: cleared, kept for later", 1, 1, 0, false, true},
        {"no contact", 0, 1, VehicleStepRecord::kReportMines, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bit left over from before the step must be gone after it: the signal word is built
        // afresh and not added to.
        v->netVehIn.signal = 1 << 16;  // never survives the step
        m.mineContact = c.contact;
        m.mineContactKind = c.kind;
        VehicleStepRecord r{c.flags};
        v->takePhysicsStep(&r);
        EXPECT_EQ((v->netVehIn.signal & _NetVehIn::kSignalMine) != 0, c.signal);
        EXPECT_EQ(v->netVehIn.signal & (1 << 16), 0);
        EXPECT_EQ(m.mineContact != 0, c.kept);
    }
}

TEST_F(PhysicsTransferTest, AMineHitSetsTheMineOffAndThrowsTheBody) {
    testkit::RecordingVehicleGameLink link;
    _Vehicle* v = lorry();
    _Car_V& m = *v->physicalModel();
    // The mine is passed on by address alone, so any object can stand for it.
    int mine = 0;
    m.mineHit = 1;
    m.mineObject = &mine;
    m.mineHitPoint = v->M.row[3];
    m.mineHitVector = qvVector(0, 0, 20);
    v->takePhysicsStep(nullptr);
    ASSERT_EQ(link.mines.size(), 1u);
    EXPECT_EQ(link.mines[0], &mine);
    // The body starts at rest, and the hit vector enters with a factor of 25, divided by the
    // body's mass: 25 · 20 = 500, so V.z becomes 500 / mass.
    EXPECT_NEAR(v->V.z, 25 * 20 / v->mass, 1e-5);
    EXPECT_EQ(m.mineHit, 0);
    // The first step cleared mineHit, so a second one must not set the same mine off again.
    v->takePhysicsStep(nullptr);
    EXPECT_EQ(link.mines.size(), 1u);
}

// Tyre marks reach the room's trace system when the record asks for them.
class TyreMarkTest : public PhysicsTransferTest {
protected:
    void SetUp() override {
        PhysicsTransferTest::SetUp();
        effectsLink.modules["common"] = effectWorld.common.get();
        roomEffects().traces = std::make_unique<TraceSystem>("trace", &scene.world.taskManager());
        roomEffects().traces->attach(&afterThis);
    }
    void TearDown() override {
        // The trace system was built on this fixture's world and attached to its node, but is held
        // by the room effects. It is dropped here, before the things it was built on go away.
        roomEffects().traces.reset();
        PhysicsTransferTest::TearDown();
    }
    // The x extent of a material's first quad: the width it was laid with.
    float firstQuadWidth(int material) {
        // A quad is two triangles, six vertices. The marks in these tests run along Y on level
        // ground, so the spread of x across the six is the width.
        const TraceVertex* q = roomEffects().traces->node()->buffers[material];
        float lo = q[0].x, hi = q[0].x;
        for (int k = 1; k < 6; ++k) {
            lo = std::min(lo, q[k].x);
            hi = std::max(hi, q[k].x);
        }
        return hi - lo;
    }

    testkit::EffectWorld effectWorld;
    testkit::RecordingEffectsLink effectsLink;
    qvGroupNode afterThis{"afterThis"};
};

TEST_F(TyreMarkTest, MarkingWheelsAreHandedOnAndAWiderOneTakesTheMeanWithItsFollower) {
    _Vehicle* v = lorry();
    _Car_V& m = *v->physicalModel();
    // A sliding front wheel 0.4 wide ahead of a 0.2 rear wheel in its track
    // that leaves no mark; a spinning front wheel 0.2 wide ahead of a 0.4 one.
    for (int step = 0; step < 2; ++step) {
        // Even wheels are on the left at x = -1 and odd ones on the right at x = 1, so wheel 2
        // follows in the track of wheel 0 and wheel 3 in that of wheel 1. The second step moves
        // them a metre on, which gives each mark a second end.
        for (int i = 0; i < 4; ++i) {
            m.wheel[i].query.hitPoint = qvVector(i % 2 ? 1.0f : -1.0f, step * 1.0f, 0);
            m.wheel[i].query.hitNormal = qvVector(0, 0, 1);
        }
        // The kinds are set again in each round because the step clears them once it has handed
        // the marks on.
        m.pendingTraceKind[0] = 2;
        m.pendingTraceKind[1] = 1;
        m.pendingTraceWidth[0] = 0.4f;
        m.pendingTraceWidth[2] = 0.2f;
        m.pendingTraceWidth[1] = 0.2f;
        m.pendingTraceWidth[3] = 0.4f;
        VehicleStepRecord r{VehicleStepRecord::kMakeTraces};
        v->takePhysicsStep(&r);
        EXPECT_EQ(m.pendingTraceKind[0], 0);
        EXPECT_EQ(m.pendingTraceKind[1], 0);
        scene.world.taskManager().tick();
    }
    TraceNode* node = roomEffects().traces->node();
    ASSERT_NE(node, nullptr);
    // Two steps give one quad of six vertices per marking wheel. The rear wheels, with a width but
    // no kind, add none.
    EXPECT_EQ(node->counts[1], 6);  // the slide, in the second material
    EXPECT_EQ(node->counts[0], 6);  // the spin, in the first
    // The front wheel is wider than its follower, so the mean is laid: (0.4 + 0.2) / 2 = 0.3.
    EXPECT_NEAR(firstQuadWidth(1), 0.3f, 1e-5);
    // Here the front wheel is the narrower one and keeps its own 0.2; a mean would have given 0.3.
    EXPECT_NEAR(firstQuadWidth(0), 0.2f, 1e-5);

    // Without the record's request the marks stay with the model.
    m.pendingTraceKind[0] = 2;
    VehicleStepRecord quiet;
    v->takePhysicsStep(&quiet);
    EXPECT_EQ(m.pendingTraceKind[0], 2);
}

// The debug display's world: the road-trace level set by the test.
struct TraceLevelWorld : testkit::RecordingMovingWorld {
    int level = 0;
    int roadTraceLevel() override { return level; }
};

TEST_F(TyreMarkTest, AMarkBelongsToTheVehiclesNodeUnlessTheDebugDisplayIsOn) {
    _Vehicle* v = lorry();
    _Car_V& m = *v->physicalModel();
    int prober = 0;
    m.wheel[1].query.selfOwner = &prober;
    m.wheel[1].query.hitPoint = qvVector(3, 4, 0);
    TraceLevelWorld world;
    setMovingWorld(&world);
    for (int level : {0, 1, 2, 3}) {
        world.level = level;
        // The contact comes back as a copy, so a change of owner in it does not reach the model's
        // query.
        const NodeQuery contact = v->traceContact(1);
        // At level 0 the mark belongs to the vehicle's node, and at levels 1 to 3 the wheel's own
        // owner is passed through. The cast gives both branches of the conditional a common
        // pointer type.
        EXPECT_EQ(contact.selfOwner, level == 0 ? static_cast<void*>(&v->refNode) : &prober) << level;
        EXPECT_EQ(contact.hitPoint.y, 4);
    }
    // The world is a local and was registered globally, so it is withdrawn before it goes out of
    // scope.
    setMovingWorld(nullptr);
    // The model's own probe is left as it was.
    EXPECT_EQ(m.wheel[1].query.selfOwner, &prober);
}

}  // namespace

namespace {

constexpr int kSwitchStart = kSwitchVehiclesMove | kSwitchNoRoadReport;

class PhysicsDetailTest : public vehicletest::VehicleWorld {
protected:
    // The switch word is global; without this a debug switch set by one case would carry over into
    // later tests.
    void TearDown() override { vehicleSwitchWord = kSwitchStart; }
};

// The vehicle hands its model's state and the observer's to the rule and
// applies its choice: the model's step mode, and a request for box detail.
TEST_F(PhysicsDetailTest, TheObserverSetsTheModelsStepAndTheBodysDetail) {
    struct Case {
        const char* name;
        bool networked;
        float ahead;  // metres, or radii × this when negative
        int modeBefore;
        bool push, airborne, debugSwitch;
        int mode, boxRequest;
    };
    const int box = _MovingBox::MOVE_BOX_AS_BOX;
    // A networked observer is judged by closeness: 25 m gives step mode 3 and a box, 40 m neither.
    // A local one does not raise the mode by being near; it lets a full model on the ground keep
    // mode 3 within 80 m, and a push brings 3 even at 200 m. The box then depends on the bodies'
    // reach: 1.1 times the summed radii is inside, 1.3 is outside.
    const Case cases[] = {
        {"networked observer, close", true, 25, 1, false, false, false, 3, box},
        {"networked observer, far", true, 40, 1, false, false, false, 1, 0},
        {"local observer, full model beyond 80 m", false, 90, 3, false, false, false, 1, 0},
        {"local observer, close", false, 25, 1, false, false, false, 1, 0},
        {"local observer, full model within 80 m", false, 60, 3, false, false, false, 3, 0},
        {"local observer, full model in the air", false, 60, 3, false, true, false, 1, 0},
        {"local observer, a push for the step", false, 200, 1, true, false, false, 3, 0},
        {"local observer within the bodies' reach", false, -1.1f, 1, false, false, false, 1, box},
        {"local observer beyond the bodies' reach", false, -1.3f, 1, false, false, false, 1, 0},
        {"the debug switch raises no detail", false, -1.1f, 1, false, false, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _Vehicle* observer = onModel(types.car, translationMatrix(0, 0, 1.2f));
        observer->isReplica = c.networked ? 1 : 0;
        // The lorry's radius is needed before the tested lorry can be placed, so one is built just
        // to be measured, and deleted so that it does not stand on the observer's spot.
        _Vehicle* probe = onModel(types.smallLorry, translationMatrix(0, 0, 1.2f));
        const float radii = probe->radius + observer->radius;
        delete probe;
        // For example, -1.1 becomes 1.1 times the two radii added together, while 25 stays 25
        // metres.
        const float ahead = c.ahead < 0 ? -c.ahead * radii : c.ahead;
        _Vehicle* v = onModel(types.smallLorry, translationMatrix(0, ahead, 1.2f));
        _Car_V& m = *v->physicalModel();
        m.stepMode = c.modeBefore;
        for (int i = 0; i < MAX_W; ++i) m.wheel[i].onGround = c.airborne ? 0 : 1;
        if (c.push) m.addContact(qvVector(), qvVector(0, 1000, 0), qvVector());
        vehicleSwitchWord = c.debugSwitch ? kSwitchStart | kSwitchBallDetail : kSwitchStart;
        // Starting from ball detail, a box request found afterwards must come from the call under
        // test.
        v->reset_Box_Collision_Detail(_MovingBox::MOVE_BOX_AS_BALL);

        v->choosePhysicsDetail();
        // The call without an observer changes nothing, so the next one starts from the same
        // state; a push added above is still there for it.
        EXPECT_EQ(m.stepMode, c.modeBefore) << "no observer: left as it is";
        v->firstObserver = observer;
        v->choosePhysicsDetail();
        EXPECT_EQ(m.stepMode, c.mode);
        EXPECT_EQ(v->try_set_box, c.boxRequest);
        delete v;
        delete observer;
    }
}

// This station's own body counts as networked while the network is on:
// closeness alone decides.
TEST_F(PhysicsDetailTest, AnObserverOfThisStationInANetworkGameCountsAsNetworked) {
    NetStation station;
    station.networkOn_ = 1;
    testkit::MovingSceneWorld networked(&station);
    _Vehicle* observer =
        new _Vehicle(&networked, new _Car_V(scene.room, translationMatrix(0, 0, 1.2f), types.car), 0, 0);
    // With the replica mark at 0, the mode 3 expected below can come only from the network being
    // on.
    ASSERT_EQ(observer->isReplica, 0);
    _Vehicle* v = onModel(types.smallLorry, translationMatrix(0, 25, 1.2f));
    v->physicalModel()->stepMode = 1;
    v->firstObserver = observer;
    v->choosePhysicsDetail();
    EXPECT_EQ(v->physicalModel()->stepMode, 3);
    station.networkOn_ = 0;
    // The mode is put back to 1 because a local observer within 80 m would let a 3 stand, and the
    // check could not tell the two rules apart.
    v->physicalModel()->stepMode = 1;
    v->choosePhysicsDetail();
    EXPECT_EQ(v->physicalModel()->stepMode, 1);
    // Both bodies go before the local world and station that the observer was built on are
    // destroyed.
    delete v;
    delete observer;
}

TEST_F(PhysicsDetailTest, AnObserverGoneIsForgotten) {
    _Vehicle* observer = onModel(types.car, translationMatrix(0, 0, 1.2f));
    observer->isReplica = 1;
    _Vehicle* v = onModel(types.smallLorry, translationMatrix(0, 10, 1.2f));
    v->firstObserver = observer;
    // The observer goes while the vehicle has it as first observer, and the vehicle must have
    // dropped it by the end of choosePhysicsDetail.
    delete observer;
    v->choosePhysicsDetail();
    EXPECT_EQ(v->firstObserver, nullptr);
    // A living networked observer at 10 m would call for mode 3, as the 25 m case shows, so the 1
    // means the deleted one no longer counted.
    EXPECT_EQ(v->physicalModel()->stepMode, 1);
    delete v;
}

}  // namespace
