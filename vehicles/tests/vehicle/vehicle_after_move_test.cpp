// The step after the move: cab tilt, signal words, night, wheel dust,
// sparks, the lamps' recovery and the return to the step's start.
#include "vehicles/vehicle/vehicle_after_move.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/weather.h"
#include "effects/weather_view.h"
#include "engine/name_table.h"
#include "render/collision_shape.h"
#include "render/group_nodes.h"
#include "testkit/recording_vehicle_game_link.h"
#include "testkit/recording_weather_view.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

// Keeps the point of each spark call so that a test can count them; the second vector is not used.
struct SparkLink : testkit::RecordingVehicleGameLink {
    void spawnSparks(const qvVector& point, const qvVector&) override { sparks.push_back(point); }
    std::vector<qvVector> sparks;
};

class AfterMoveTest : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        scene.world.totalTime = 100;
        // With a frame of 0.05 s, a change of speed of 1 m/s in one frame is an acceleration of 20
        // m/s².
        scene.world.frameStep = 0.05;
    }
    void TearDown() override {
        // The switch word is global, and one test adds a bit to it, so it is put back for the
        // tests that follow.
        vehicleSwitchWord = kSwitchVehiclesMove | kSwitchNoRoadReport;
        VehicleWorld::TearDown();
    }
    SparkLink link;
};

// The nodes the weather's sun glare cannot do without.
struct SunGlareNodes {
    SunGlareNodes() {
        // The names start with the same "sun_" that the weather is given as its prefix, which is
        // how it finds these nodes.
        for (int k = 0; k <= 8; ++k) add(std::make_unique<qvSpace>(("sun_s" + std::to_string(k)).c_str()));
        add(std::make_unique<qvGroupNode>("sun_g0"));
        add(std::make_unique<qvGroupNode>("sun_g1"));
    }
    void add(std::unique_ptr<qvNode> node) {
        // The name table gets a plain pointer while the vector keeps ownership, so this object
        // must live as long as the weather uses the names. Defining comes before the move, which
        // leaves the pointer empty.
        NameTable::define(node->getName(), node.get());
        nodes.push_back(std::move(node));
    }
    std::vector<std::unique_ptr<qvNode>> nodes;
};

TEST(NightHours, FromElevenAtNightToFiveInTheMorning) {
    struct Case {
        double hour;
        bool night;
    };
    // The start at 23.0 belongs to the night, the end at 5.0 no longer does.
    for (const Case c : {Case{22.99, false}, Case{23.0, true}, Case{0.5, true}, Case{4.99, true},
                         Case{5.0, false}, Case{12, false}})
        EXPECT_EQ(nightAtHour(c.hour), c.night) << c.hour;
}

TEST(WheelDust, StrongerForHeavyVehicles) {
    struct Case {
        const char* name;
        float g, v, mass, want;
    };
    const Case cases[] = {
        {"heavy, slow sideways", 3, 0, 20000, 0.178885f},    {"2500 kg: too faint", 3, 0, 2500, 0},
        {"2500 kg at full dust", 15, 15, 2500, 0.2f},        {"standing", 1, 0, 20000, 0},
        {"rolling straight slowly", 5, 5, 20000, 0.126491f},
    };
    // With the same motion, 3 and 0, a mass of 20000 raises 0.178885 while 2500 gives exactly 0: a
    // result that is too faint is cut to nothing. At 15 and 15 the lighter vehicle reaches 0.2.
    for (const Case& c : cases) EXPECT_NEAR(wheelDustValue(c.g, c.v, c.mass), c.want, 1e-4) << c.name;
}

TEST_F(AfterMoveTest, CabTiltFollowsTheAccelerationWithinFiveDegrees) {
    _Vehicle* v = fromData(types.car);
    // With unit matrices the vehicle's axes are the world's, so the speeds below can be read as
    // forwards and sideways.
    v->M = v->invM = qvMatrix();
    // The tilt only closes part of the gap in each frame; 40 frames, or 2 s, bring it to the
    // limit. Both speeds are set anew each time to keep the acceleration constant.
    for (int f = 0; f < 40; ++f) {
        v->prevV = qvVector();
        v->V = qvVector(0, 20 * 0.05f, 0);  // 20 m/s² forwards
        v->updateLamps();
    }
    EXPECT_NEAR(v->cabTiltX, kCabTiltLimit, 1e-4);
    EXPECT_NEAR(v->cabTiltY, 0, 1e-6);

    // One frame of 0.1 s toward a lateral target keeps 0.6 of the distance.
    scene.world.frameStep = 0.1;
    v->cabTiltY = 0;
    v->prevV = qvVector();
    v->V = qvVector(1, 0, 0);  // 10 m/s² to the right
    v->updateLamps();
    // The target is −0.05 for 10 m/s² to the right, and one frame covers the other 0.4 of the way:
    // −0.02.
    EXPECT_NEAR(v->cabTiltY, 0.4f * -0.05f, 1e-5);
}

TEST_F(AfterMoveTest, SignalCarriesTheLampWordsAndLastFramesNight) {
    _Vehicle* v = fromData(types.car);
    v->nightFlag = 1;  // the previous frame's
    v->headlampMode = 2;
    v->brakeFlag = 1;
    v->updateLamps();
    const int32_t s = v->netVehIn.signal;
    // The signal is put together before the night flag is worked out anew, so the old 1 is still
    // sent once and the next update sends 0.
    EXPECT_NE(s & _NetVehIn::kSignalNight, 0);
    EXPECT_NE(s & _NetVehIn::kSignalHeadlampMode2, 0);
    // The headlamp modes have a bit each, and mode 2 does not set that of mode 1.
    EXPECT_EQ(s & _NetVehIn::kSignalHeadlampMode1, 0);
    EXPECT_NE(s & _NetVehIn::kSignalBrake, 0);
    EXPECT_EQ(s & _NetVehIn::kSignalLampExtra, 0);
    EXPECT_EQ(v->nightFlag, 0);  // no game clock: day
    v->updateLamps();
    EXPECT_EQ(v->netVehIn.signal & _NetVehIn::kSignalNight, 0);
}

TEST_F(AfterMoveTest, NightFallsAtElevenOnTheRunningClockAndTheSignalFollowsAFrameLater) {
    // A game day of 86.4 real seconds: each frame of 0.05 s moves the clock
    // on by 50 game seconds, from 22:59:00.
    SunGlareNodes glare;
    // A room with no palettes, modules or camera.
    testkit::RecordingWeatherView view;
    view.hasPalettes = false;
    view.hasCamera = false;
    view.reflectiveRoads = false;
    auto* weather = new weatherandtime(&scene.world, &view, "sun_", "moon_", "rain_", "fon_", "sky_");
    // 0.024 hours are the 86.4 real seconds of the game day.
    weather->setClock(22 + 59.0 / 60, 0, 0.024, 1);
    _Vehicle* v = fromData(types.car);
    struct Frame {
        double hour;  // after the clock's run
        int night;
        bool signal;
    };
    const Frame expected[] = {
        {22 + 59.0 / 60 + 50.0 / 3600, 0, false},  // 22:59:50
        {23 + 40.0 / 3600, 1, false},              // 23:00:40: night, not yet sent
        {23 + 90.0 / 3600, 1, true},
    };
    for (const Frame& e : expected) {
        // The clock runs first, so that updateLamps() sees this frame's hour. The flag then
        // changes in the same frame and the signal in the next.
        weather->run();
        v->updateLamps();
        EXPECT_NEAR(weather->hour, e.hour, 1e-9);
        EXPECT_EQ(v->nightFlag, e.night) << e.hour;
        EXPECT_EQ((v->netVehIn.signal & _NetVehIn::kSignalNight) != 0, e.signal) << e.hour;
    }
}

TEST_F(AfterMoveTest, LampsComeBackAMinuteAfterTheImpact) {
    _Vehicle* v = fromData(types.car);
    v->lampsWorking = 0;
    v->lampFailureTime = 100;
    scene.world.totalTime = 160;
    v->updateLamps();
    // Exactly 60 s after the failure is not enough; the lamps work again only once more than a
    // minute has passed.
    EXPECT_EQ(v->lampsWorking, 0);
    scene.world.totalTime = 160.5;
    v->updateLamps();
    EXPECT_EQ(v->lampsWorking, 1);
}

TEST_F(AfterMoveTest, DustOnLooseGroundUnderTouchingWheels) {
    _Vehicle* v = onModel(types.smallLorry);
    _Car_V& m = *v->physicalModel();
    m.blockedFlag = 0;
    m.groundSpeed = 15;
    m.vel = 15;
    TagRecord loose, road;
    // Both records have the same code and differ only in their value, so it is the value, 6
    // against 2, that tells loose ground from a road.
    loose.code = road.code = 1;
    loose.value = 6;
    road.value = 2;
    for (int i = 0; i < MAX_W; ++i) {
        m.wheel[i].onGround = 1;
        m.wheelOff[i] = 0;
        // All wheels touch the ground: wheel 1 stands on the road record, the others on the loose
        // one, and wheel 2 is flagged off below.
        m.wheel[i].query.hitTag = i == 1 ? &road : &loose;
    }
    m.wheelOff[2] = 1;
    v->updateLamps();
    const float f = wheelDustValue(15, 15, v->mass);
    // A strength of 0 would make the comparisons below hold without any dust, so the test stops
    // here in that case.
    ASSERT_GT(f, 0);
    EXPECT_FLOAT_EQ(v->netVehIn.wheelValue[0], f);
    EXPECT_EQ(v->netVehIn.wheelValue[1], 0);  // a road
    EXPECT_EQ(v->netVehIn.wheelValue[2], 0);  // flagged off
    EXPECT_FLOAT_EQ(v->netVehIn.wheelValue[3], f);
    // The tag records are locals of this test. The wheels let go of them before they disappear,
    // since the model lives on until the world is torn down.
    for (WheelContact& w : m.wheel) w.query.hitTag = nullptr;
}

TEST_F(AfterMoveTest, SparksOnlyWhereTheBodyScrapesAlongAWall) {
    _Vehicle* v = fromData(types.car);
    v->M = v->invM = qvMatrix();
    struct Case {
        const char* name;
        qvVector normal;
        bool sparks;
    };
    // The car moves along y. The wall's normal is at right angles to that, so the body slides
    // along it; head-on the normal lies along the motion. The ground's normal is also at right
    // angles, but it points up and gives no sparks.
    for (const Case& c : {Case{"wall beside the motion", {1, 0, 0}, true}, Case{"head-on", {0, -1, 0}, false},
                          Case{"ground", {0, 0, 1}, false}}) {
        SCOPED_TRACE(c.name);
        link.sparks.clear();
        v->V = qvVector(0, 10, 0);
        v->iW = qvVector();
        v->collisionFlags = _MovingItem::kContact;
        v->contactRecord.hitOwner = nullptr;
        v->lastNormal = c.normal;
        // Asked for again in each case, because the update clears the request whether or not
        // sparks are made.
        v->sparkRequest = 1;
        v->sparkPoint = qvVector(1, 0, 0);
        v->updateLamps();
        EXPECT_EQ(link.sparks.size(), c.sparks ? 1u : 0u);
        EXPECT_EQ(v->sparkRequest, 0);
    }
}

// A helicopter that stays where it is and counts the touches it hears of.
struct TouchedHelicopter : HelicopterController {
    void step() override {}
    qvMatrix matrix() const override { return qvMatrix(); }
    qvNode* room() const override { return nullptr; }
    qvVector velocity() const override { return {}; }
    qvVector angularVelocity() const override { return {}; }
    void place(qvNode*, const qvMatrix&) override {}
    void setVelocity(const qvVector&) override {}
    void setAngularVelocity(const qvVector&) override {}
    void setTouched() override { ++touched; }
    void drawStep() override {}
    int touched = 0;
};

TEST_F(AfterMoveTest, AHelicopterHearsThatItsBodyTouchedSomething) {
    _Vehicle* v = fromData(types.car);
    TouchedHelicopter h;
    v->helicopter = &h;
    v->savePrevState();
    v->updateLamps();
    EXPECT_EQ(h.touched, 0);
    v->savePrevState();
    // The contact is raised after savePrevState(), so it belongs to the move of this frame; the
    // update before it, without a contact, reported nothing.
    v->collisionFlags |= _MovingItem::kContact;
    v->updateLamps();
    EXPECT_EQ(h.touched, 1);
    // The helicopter is a local of the test while the vehicle lives until the world is torn down,
    // so the pointer is taken back first.
    v->helicopter = nullptr;
}

TEST_F(AfterMoveTest, ReturnToLastUndoesTheFramesMove) {
    _Vehicle* v = fromData(types.car);
    // Stores the place and speed that the update returns to; without it there would be no start to
    // compare with.
    v->savePrevState();
    const qvVector start = v->M.row[3];
    qvMatrix moved = v->M;
    moved.row[3] += qvVector(3, 0, 0);
    v->set_Pos(v->room, moved);
    v->V = qvVector(0, 9, 0);
    // This bit makes updateLamps() undo the move: the 3 along x and the speed of 9 are both gone
    // afterwards. TearDown() clears the bit again.
    vehicleSwitchWord |= kSwitchReturnToGood;
    v->updateLamps();
    EXPECT_FLOAT_EQ(v->M.row[3].x, start.x);
    EXPECT_EQ(v->V.y, 0);
}

}  // namespace
