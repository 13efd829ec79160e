/*
 * Drives one vehicle's wheel over tagged ground and checks what it feels: the grip and rolling
 * coefficient, the bump, the push, the spike strip and the resisting force. A tag record goes
 * through surfaceResponse, which returns a surface kind and stores its results per wheel in car_;
 * rollingResistance then takes a kind, a load and those stored values and gives the force. car_
 * and query_ live through a whole test, so what one case leaves behind reaches the next unless it
 * is written again. The manual clock supplies the times and step length that the expected numbers
 * rest on.
 */
#include "physics/surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "physics/car_settings.h"
#include "physics/car_v.h"
#include "physics/engine_curve.h"
#include "render/collision_shape.h"
#include "render/node_query.h"
#include "testkit/manual_physics_clock.h"
#include "testkit/temp_dir.h"
#include "testkit/vehicle_fixtures.h"

namespace {

// A surface record as a road's tag carries it.
TagRecord surfaceTag(int kind, const std::vector<float>& params = {}, int type = 1) {
    TagRecord t;
    t.code = type;
    t.value = kind;
    t.wordCount = static_cast<int32_t>(params.size());
    if (!params.empty()) {
        t.words = std::make_unique<uint32_t[]>(params.size());
        // The floats go into the 32-bit words bit for bit; an ordinary assignment would convert
        // the value, turning 0.9 into 0.
        for (size_t i = 0; i < params.size(); ++i) std::memcpy(&t.words[i], &params[i], sizeof(float));
    }
    return t;
}

class SurfaceResponseTest : public testing::Test {
protected:
    // The tech record is loaded before the vehicle is placed, and the wheel directions are written
    // last so that neither step can overwrite them.
    void SetUp() override {
        car_.loadTechRecord(vehicles_.car);
        car_.placeAt(nullptr, qvMatrix());
        // Each wheel starts out rolling straight with no slip, so surfaceRoll comes out as the
        // bare coefficient of the kind. With contactDir along y, a resisting force shows up as a
        // negative y.
        for (int i = 0; i < MAX_W; ++i) {
            car_.rollCos[i] = 1.0f;
            car_.slipSine[i] = 0.0f;
            car_.contactDir[i] = unitY;
        }
    }

    // The response of wheel i on a hit at `point` carrying `tag`.
    int respond(TagRecord& tag, int i = 0, const qvVector& point = qvVector()) {
        // query_ keeps the address of the tag, not a copy, so the tag must outlive any later call
        // that is handed query_.
        query_.hitTag = &tag;
        query_.hitPoint = point;
        query_.hitNormal = unitZ;
        return car_.surfaceResponse(query_, i);
    }

    testkit::TempDir dir_{testkit::TempDir::Enter::Yes};
    // Steps of 0.02 s from time 100: the spike test dates its ramp from the 100, and the push test
    // divides by the 0.02.
    testkit::ManualPhysicsClock clock_{0.02, 100.0};
    testkit::FixtureVehicles vehicles_ = testkit::loadFixtureVehicles();
    _Car_V car_;
    NodeQuery query_;
};

TEST_F(SurfaceResponseTest, GripAndRollingCoefficientByKindTyresAndVehicle) {
    struct Case {
        int kind, level, light;
        std::vector<float> params;
        float grip, roll;
    };
    const float f = 1.4f;  // the game-wide grip factor
    // Light vehicles get a factor and then an addition on top of the grip. Kind 1 with light 2
    // gives 0.6 * 1.4 * 1.5 + 0.3 = 1.56, and kind 2 gives 0.55 * 1.4 * 1.1 + 0.1 = 0.947 for
    // light 1 and 2 alike. Tyre level 2 is not simply better than level 1: on kind 1 it falls back
    // from 0.8 to 0.6.
    const Case cases[] = {
        {1, 0, 0, {}, 0.6f * f, 0.1f},
        {1, 1, 0, {}, 0.8f * f, 0.1f},
        {1, 2, 0, {}, 0.6f * f, 0.1f},
        {1, 0, 2, {}, 0.6f * f * 1.5f + 0.3f, 0.1f},
        {5, 0, 2, {}, 0.45f * f * 1.5f + 0.3f, 0.1f},
        {2, 0, 1, {}, 0.55f * f * 1.1f + 0.1f, 0.2f},
        {2, 0, 2, {}, 0.55f * f * 1.1f + 0.1f, 0.2f},
        {3, 1, 0, {}, 0.2f * f, 0.3f},
        {9, 2, 0, {}, 0.2f * f, 0.4f},
        {11, 2, 0, {}, 0.8f * f, 0.2f},
        {12, 0, 0, {}, 0.0f, 5.0f},
        {13, 0, 0, {}, 0.0f, 5.0f},
        // Kind 0 is a record but no surface: the defaults.
        {0, 0, 0, {}, 0.5f * f, 0.01f},
        // Parameters: grip and rolling coefficient from at least two.
        {3, 0, 0, {0.9f, 0.02f}, 0.9f * f, 0.02f},
        {1, 0, 0, {0.1f, 0.01f, 7.0f}, 0.1f * f, 0.01f},
        {6, 0, 0, {0.9f}, 0.45f * f, 0.2f},
        // A pushing surface takes them only from exactly four.
        {8, 0, 0, {1, 2000, 0.7f, 0.05f}, 0.7f * f, 0.05f},
        {8, 0, 0, {1, 2000, 0.7f}, 0.45f * f, 0.3f},
    };
    for (const Case& c : cases) {
        // Both settings are written for each case, because car_ would otherwise keep those of the
        // case before.
        car_.tech[TS_TYRES].level = c.level;
        car_.cmd.lightVehicle = c.light;
        TagRecord tag = surfaceTag(c.kind, c.params);
        EXPECT_EQ(respond(tag), c.kind) << c.kind;
        EXPECT_NEAR(car_.surfaceGrip[0], c.grip, 1e-5)
            << c.kind << " level " << c.level << " light " << c.light;
        EXPECT_NEAR(car_.surfaceRoll[0], c.roll, 1e-6) << c.kind;
    }
}

TEST_F(SurfaceResponseTest, TheRollingCoefficientWeighsRollingAndSlip) {
    // The rolling part counts by its size, whatever its sign, and slip weighs 1.5: 0.6 * 0.2 + 0.8
    // * 1.5 = 1.32.
    car_.rollCos[0] = -0.6f;
    car_.slipSine[0] = 0.8f;
    TagRecord tag = surfaceTag(2);
    respond(tag);
    EXPECT_NEAR(car_.surfaceRoll[0], 0.6f * 0.2f + 0.8f * 1.5f, 1e-6);
}

// Unlike kind 0, which also returns 0 but sets the default grip, these kinds leave the grip as it
// was. The rolling force is still cleared, so no force from an earlier surface lingers.
TEST_F(SurfaceResponseTest, RecordsThatAreNoSurfaceChangeNothing) {
    car_.surfaceGrip[0] = 0.33f;
    car_.rollingForce[0] = qvVector(1, 2, 3);
    for (int kind : {14, -1, 1000}) {
        TagRecord tag = surfaceTag(kind);
        EXPECT_EQ(respond(tag), 0) << kind;
        EXPECT_FLOAT_EQ(car_.surfaceGrip[0], 0.33f) << kind;
        EXPECT_EQ(car_.rollingForce[0].x, 0.0f);
        car_.rollingResistance(query_, 0, 0, 10000.0f);
        EXPECT_EQ(car_.rollingForceValue[0], 0.0f);
    }
    query_.hitTag = nullptr;
    EXPECT_EQ(car_.surfaceResponse(query_, 0), 0);
}

TEST_F(SurfaceResponseTest, BumpsStayWithinTheirLimits) {
    struct Case {
        int kind;
        float limit;
    };
    const Case cases[] = {{1, 0.02f}, {2, 0.1f}, {4, 0.3f}, {9, 0.05f}, {6, 0.3f}, {3, 0.0f}};
    for (const Case& c : cases) {
        // Bump and rate are state carried between calls, so each kind starts from rest.
        car_.bump[0] = car_.bumpRate[0] = 0.0f;
        car_.wheelSpeed[0] = 8.0f;
        float largest = 0.0f;
        TagRecord tag = surfaceTag(c.kind);
        // A single call says little about the limit; the largest bump of 2000 calls is compared
        // with it.
        for (int k = 0; k < 2000; ++k) {
            respond(tag);
            largest = std::fmax(largest, std::fabs(car_.bump[0]));
        }
        EXPECT_LE(largest, c.limit + 1e-6) << c.kind;
        // Kind 3 has the limit 0 and must stay flat, so a bump is demanded of the other kinds
        // alone.
        if (c.limit > 0.0f) {
            EXPECT_GT(largest, 0.0f) << c.kind;
        }
        EXPECT_EQ(car_.bumpShown[0], car_.bump[0]);
    }
    // A wheel in the air keeps its bump.
    car_.wheelOff[0] = 1;
    const float held = car_.bump[0] = 0.01f;
    TagRecord tag = surfaceTag(1);
    respond(tag);
    EXPECT_EQ(car_.bump[0], held);
}

TEST_F(SurfaceResponseTest, SpikeStripsGiveTheirRollingResistanceAndStartTheRimRampOnce) {
    // A strip across the road at y = 5.
    car_.cmd.eventAreaCount = 1;
    const qvVector strip[4] = {{-3, 4.8f, 0}, {3, 4.8f, 0}, {3, 5.2f, 0}, {-3, 5.2f, 0}};
    for (int k = 0; k < 4; ++k) car_.cmd.eventArea[0][k] = strip[k];
    // The crossing is judged on the way from the wheel's previous point to the new hit: from y = 4
    // to y = 6 it passes over the strip between 4.8 and 5.2.
    car_.wheelPrev[0].onGround = 1;
    car_.wheelPrev[0].point = qvVector(0, 4, 0);
    car_.wheelSpeed[0] = 4.0f;

    TagRecord tag = surfaceTag(1);
    const int kind = respond(tag, 0, qvVector(0, 6, 0));
    // The strip replaces the returned kind, while the grip still comes from the tag's kind 1: 0.6
    // * 1.4 = 0.84.
    EXPECT_EQ(kind, kSurfaceSpikes);
    EXPECT_NEAR(car_.surfaceGrip[0], 0.84f, 1e-5);  // the asphalt's grip

    car_.damage[DC_RIM].value = 0.25f;
    car_.rollingResistance(query_, 0, kind, 10000.0f);
    // Asphalt's coefficient 0.1 times the load 10000, doubled at wheel speed 4, gives -2000.
    EXPECT_NEAR(car_.rollingForceValue[0], -0.1f * 10000.0f * 2.0f, 1e-2);
    EXPECT_EQ(car_.spikeStripEvent, 1);
    EXPECT_EQ(car_.rimRampActive[0], 1);
    // With a rim damage of 0.25 the ramp is dated half a second before the clock's 100, at 99.5.
    EXPECT_FLOAT_EQ(car_.rimRampStart[0], 100.0f - 0.5f);

    clock_.advance(1.0);
    // The event is cleared by hand, so a second one would show. The clock now stands at 101, and a
    // ramp started afresh would no longer read 99.5.
    car_.spikeStripEvent = 0;
    car_.rollingResistance(query_, 0, kind, 10000.0f);
    EXPECT_EQ(car_.spikeStripEvent, 0);
    EXPECT_FLOAT_EQ(car_.rimRampStart[0], 99.5f);

    // A wheel that was not on the ground at the step's start crossed nothing.
    car_.wheelPrev[0].onGround = 0;
    EXPECT_EQ(respond(tag, 0, qvVector(0, 6, 0)), 1);
}

TEST(SegmentTouchesRectTest, EndsInsideOrEdgesCrossed) {
    // The same 2 by 1 rectangle in both windings and at two heights; the answer must not depend on
    // either.
    const qvVector ccw[4] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    const qvVector cw[4] = {{0, 0, 5}, {0, 1, 5}, {2, 1, 5}, {2, 0, 5}};
    struct Case {
        qvVector a, b;
        int touches;
    };
    const Case cases[] = {
        {{1, 0.5f, 0}, {5, 5, 0}, 1},                                              // one end inside
        {{-1, 0.5f, 0}, {3, 0.5f, 0}, 1},                                          // right across
        {{1, -1, 0}, {1, 2, 0}, 1},                                                // across the other way
        {{-1, -1, 0}, {-1, 3, 0}, 0},                                              // beside it
        {{3, 0, 0}, {5, 2, 0}, 0},        {{0.5f, 0.2f, 9}, {0.6f, 0.3f, -9}, 1},  // heights do not matter
    };
    for (const Case& c : cases) {
        EXPECT_EQ(segmentTouchesRect(ccw, c.a, c.b), c.touches) << c.a.x << " " << c.a.y;
        EXPECT_EQ(segmentTouchesRect(cw, c.a, c.b), c.touches) << c.a.x << " " << c.a.y;
    }
}

TEST_F(SurfaceResponseTest, SoftGroundHoldsAStandingWheelInsteadOfPushingItBack) {
    const float N = 8000.0f;
    for (int kind : {2, 3, 6, 10, 11, 4, 7, 9}) {
        TagRecord tag = surfaceTag(kind);
        // wheelSpeed and rollSpeed are separate fields, so both are set to describe one standing
        // or rolling wheel.
        car_.wheelSpeed[0] = car_.rollSpeed[0] = 0.0f;
        respond(tag);
        // The kind argument stays 0 here, so the cases differ by the tag in query_ and by what
        // respond stored for it.
        car_.rollingResistance(query_, 0, 0, N);
        EXPECT_EQ(car_.rollingForceValue[0], 0.0f) << kind;
        EXPECT_EQ(length(car_.rollingForce[0]), 0.0f) << kind;
        car_.wheelSpeed[0] = car_.rollSpeed[0] = 5.0f;
        respond(tag);
        car_.rollingResistance(query_, 0, 0, N);
        EXPECT_LT(car_.rollingForceValue[0], 0.0f) << kind;
        // Against the wheel's motion.
        EXPECT_LT(car_.rollingForce[0].y, 0.0f) << kind;
    }
}

TEST_F(SurfaceResponseTest, RollingResistanceByKind) {
    const float N = 5000.0f;
    car_.wheelSpeed[0] = car_.rollSpeed[0] = 12.0f;  // the surface sees at most 10
    // Roll and grip are written directly and respond is not called, so the table tests the force
    // formulas apart from the surface coefficients.
    car_.surfaceRoll[0] = 0.1f;
    car_.surfaceGrip[0] = 0.8f;
    const float v = 12.0f, s = 10.0f, c = 0.1f;
    TagRecord road = surfaceTag(1);
    query_.hitTag = &road;
    struct Case {
        int kind;
        float R;
    };
    // With v = 12, s = 10 and N = 5000, kind 2 gives 12 / 22 * 500 = 272.7 and kind 3 gives 15 *
    // 500 * 0.2 = 1500. Water gives 187.5 for rolling plus 4.5 * 0.32 * 0.5 * 15000 = 10800 for
    // wading; its cap of 0.8 is not reached.
    const Case cases[] = {
        {1, rollingFactor(v, c) * N},
        {8, rollingFactor(v, c) * N},
        {2, v / (v + 10) * c * N},
        {3, (s + 5) * c * N * 0.2f},
        {6, v / (v + 20) * c * N},
        {12, c * N * std::sqrt(s)},
        {5, 0.0f},
        // Water wades: 0.5 m deep without a surface height.
        {7, std::fmin(v / (v + 20) * c, 0.8f) * N + v * v / (v + 20) * 0.32f * 0.5f * 15000.0f},
    };
    for (const Case& k : cases) {
        car_.rollingResistance(query_, 0, k.kind, N);
        // The fixed 1e-3 keeps a tolerance for kind 5, whose expected force of 0 makes the
        // relative part vanish.
        EXPECT_NEAR(car_.rollingForceValue[0], -k.R, std::fabs(k.R) * 1e-5 + 1e-3) << k.kind;
    }
    // A wheel in the air rolls on nothing; a bent rim still drags.
    car_.wheelOff[0] = 1;
    car_.rollingResistance(query_, 0, 1, N);
    EXPECT_EQ(car_.rollingForceValue[0], 0.0f);
    EXPECT_EQ(length(car_.rollingForce[0]), 0.0f);
    car_.damage[DC_RIM].level = 1;
    car_.rollingResistance(query_, 0, 1, N);
    // A third of the load, scaled by speed: 5000 / 3 * 12 * 5 / 17 = 5882.
    EXPECT_NEAR(car_.rollingForce[0].y, -(1.0f / 3.0f) * N * v * 5.0f / (v + 5.0f), 1e-2);
}

bool farCameraSource(qvVector& p) {
    p = qvVector(1e6f, 0, 0);
    return true;
}
bool nearCameraSource(qvVector& p) {
    p = qvVector(1, 0, 0);
    return true;
}

TEST_F(SurfaceResponseTest, PushingSurfacesPushThePlayerAndDistantVehicles) {
    TagRecord push = surfaceTag(8);
    car_.cmd.playerDriven = 1;
    respond(push, 0, qvVector(0.5f, 1, 0));
    EXPECT_EQ(car_.surfacePushEvent, 1);
    // Without parameters the strength is 4000. 0.0004 equals the 0.02 step squared, so dividing by
    // one step below leaves a contact force of 80 times the mass.
    EXPECT_NEAR(car_.surfacePushForce.z, 4000.0f * car_.mass * 0.0004f, 1e-3);
    EXPECT_FLOAT_EQ(car_.surfacePushPoint.x, 0.5f);
    ASSERT_EQ(car_.cmd.contactCount, 1);
    EXPECT_NEAR(car_.cmd.contactForce[0].z, car_.surfacePushForce.z / 0.02f, 1e-2);
    EXPECT_FLOAT_EQ(car_.cmd.contactPoint[0].y, 1.0f);

    // Parameters: whether it pushes, and how hard.
    TagRecord gentle = surfaceTag(8, {0, 100});
    respond(gentle);
    EXPECT_EQ(car_.surfacePushEvent, 0);
    EXPECT_NEAR(car_.surfacePushForce.z, 100.0f * car_.mass * 0.0004f, 1e-4);

    // Nobody drives it: only far from the camera, and never without one.
    car_.cmd.playerDriven = 0;
    car_.surfacePushEvent = 0;
    respond(push);
    EXPECT_EQ(car_.surfacePushEvent, 0);
    setCameraPositionSource(nearCameraSource);
    respond(push);
    EXPECT_EQ(car_.surfacePushEvent, 0);
    setCameraPositionSource(farCameraSource);
    respond(push);
    EXPECT_EQ(car_.surfacePushEvent, 1);
    // The source outlives the test, so it is taken away again; the case without a camera above
    // depends on none being set.
    setCameraPositionSource(nullptr);
}

}  // namespace
