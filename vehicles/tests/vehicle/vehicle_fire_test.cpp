// A vehicle's fire on an injected clock, its lamp, the extinguisher and the
// tanker explosion's reports.
#include "vehicles/vehicle/vehicle_fire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/flicker_tables.h"
#include "render/group_nodes.h"
#include "testkit/recording_vehicle_game_link.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

using testkit::RecordingVehicleGameLink;

// A vehicle whose condition changes are counted.
class CountingVehicle : public _Vehicle {
public:
    using _Vehicle::_Vehicle;
    // Records the amount without passing it on, so the vehicle's condition stays as it was.
    int repairBy(float amount) override {
        conditions.push_back(amount);
        return 0;
    }
    std::vector<float> conditions;
};

class VehicleFireTest : public vehicletest::VehicleWorld {
protected:
    // The base comes first because setTime writes to the scene it prepares. The flicker tables are
    // built before a lamp reads them, and the background needs a child slot for the lamp's node.
    void SetUp() override {
        VehicleWorld::SetUp();
        buildFlickerTables();
        background.setListCount(1);
        link.background = &background;
        setTime(100);
    }
    void setTime(double t) { scene.world.totalTime = t; }
    qvGroupNode background{"Background_object"};
    RecordingVehicleGameLink link;
};

TEST_F(VehicleFireTest, BurnsForAMinuteThenShowsBurntOut) {
    _Vehicle* v = fromData(types.car);
    v->fire.ignite();
    EXPECT_EQ(v->fire.state(), kFireBurning);
    ASSERT_NE(v->fire.lamp(), nullptr);
    EXPECT_EQ(v->fire.lamp()->node()->parent, &background);
    // The square root of 0.14, about 0.374.
    EXPECT_NEAR(v->fire.lamp()->node()->light.intensity, std::sqrt(1400 * 0.0001f), 1e-5);
    EXPECT_EQ(v->fire.lamp()->node()->light.kind, 2);

    setTime(130);
    v->fire.update();
    EXPECT_EQ(v->fire.state(), kFireBurning);
    EXPECT_FLOAT_EQ(v->netVehIn.fireTime, 30);
    // 60.5 s after ignition the fire is over. The lamp is gone and its node has left the
    // background's slot, so no dangling child stays behind.
    setTime(160.5);
    v->fire.update();
    EXPECT_EQ(v->fire.state(), kFireBurntOut);
    EXPECT_EQ(v->fire.lamp(), nullptr);
    EXPECT_EQ(background.childList(0), nullptr);
    setTime(170.5);
    v->fire.update();
    // fireTime counts from the last change of state, not from ignition: 170.5 - 160.5 = 10.
    EXPECT_FLOAT_EQ(v->netVehIn.fireTime, 10);
    // Packs the values first; the fire state sits in the low three bits of word 8.
    v->netVehIn.put();
    EXPECT_EQ(v->netVehIn.packed()[8] & 7, kFireBurntOut);
    float size, spread;
    // Burnt out, the intensity fades with a time constant of 3 s, which leaves about 0.036 after
    // 10 s.
    EXPECT_NEAR(v->fire.intensity(&size, &spread), std::exp(-10.0f / 3), 1e-6);

    // Burnt out stays until a repair binds the fire again.
    setTime(1000);
    v->fire.update();
    EXPECT_EQ(v->fire.state(), kFireBurntOut);
    v->fire.bind(v);
    EXPECT_EQ(v->fire.state(), kFireNone);
}

TEST_F(VehicleFireTest, SmoulderingStaysSmoulderingWhenSetOnFire) {
    _Vehicle* v = fromData(types.car);
    v->fire.smoulder(3);
    // Has no effect on a fire that already smoulders: the state stays and no lamp is made.
    v->fire.ignite();
    EXPECT_EQ(v->fire.state(), kFireSmouldering);
    EXPECT_EQ(v->fire.lamp(), nullptr);
    float size, spread;
    setTime(105);
    v->fire.update();
    // After 5 s the intensity has grown from 0.2 to 0.5 and the spread from 0.6 to 0.68, each in a
    // straight line.
    EXPECT_FLOAT_EQ(v->fire.intensity(&size, &spread), 0.6f * 5 / 10 + 0.2f);
    EXPECT_FLOAT_EQ(spread, 0.4f * 5 / 25 + 0.6f);
}

TEST_F(VehicleFireTest, TheLastChargePutsTheFireOutAndSaysSo) {
    _Vehicle* v = fromData(types.car);
    link.followed = v;
    TechSystem& ext = v->ownTech[kExtinguisherSystem];

    // Not fitted: the fire burns on, nothing said.
    v->fire.ignite();
    // With 0 a charge is needed and spent. With 1, used further down, the fire goes out even when
    // the extinguisher is empty.
    v->extinguish(0);
    EXPECT_EQ(v->fire.state(), kFireBurning);
    EXPECT_TRUE(link.pager.empty());

    ext.level = 1;
    ext.setState(0.25f);  // one charge of four
    v->extinguish(0);
    EXPECT_EQ(v->fire.state(), kFirePutOut);
    EXPECT_FLOAT_EQ(ext.value(), 0);
    EXPECT_EQ(link.pager.size(), 1u);
    EXPECT_EQ(link.shieldVolumes, std::vector<float>{1.0f});

    // 5.5 s after being put out the fire has returned to none, and the vehicle can be set alight
    // again.
    setTime(105.5);
    v->fire.update();
    EXPECT_EQ(v->fire.state(), kFireNone);

    v->fire.ignite();
    v->extinguish(0);  // empty
    EXPECT_EQ(v->fire.state(), kFireBurning);
    EXPECT_EQ(link.pager.size(), 1u);
    v->extinguish(1);  // a repair puts it out anyway
    EXPECT_EQ(v->fire.state(), kFirePutOut);
    float size, spread;
    setTime(106.5);
    v->fire.update();
    // A fire that was put out fades faster than a burnt out one: the time constant is 1 s, so one
    // second leaves about 0.37.
    EXPECT_NEAR(v->fire.intensity(&size, &spread), std::exp(-1.0f), 1e-6);
    EXPECT_EQ(spread, 0);
}

TEST_F(VehicleFireTest, FlickerStepsAtMostTenTimesASecond) {
    // Both rates run for two seconds, 40 and 400 frames, so ten steps a second allow 20 changes.
    // At 20 frames a second a step that slips to every third frame still gives 40 / 3, or 13.
    for (double fps : {20.0, 200.0}) {
        link.clock = 0;
        FlameLamp lamp(qvVector(), 0.5f);
        int changes = 0, last = lamp.flickerIndex();
        for (int frame = 1; frame <= static_cast<int>(fps * 2); ++frame) {
            // The lamp's flicker runs on the link's clock, not on the world's time.
            link.clock = frame / fps;
            // A negative intensity keeps the present one, so the 0.5 from the constructor is still
            // there at the end.
            lamp.update(qvVector(0, 0, 1), -1);
            if (lamp.flickerIndex() != last) ++changes;
            last = lamp.flickerIndex();
            EXPECT_FLOAT_EQ(lamp.node()->light.colour[1], flickerMid[last]);
        }
        EXPECT_LE(changes, 20) << fps;
        EXPECT_GE(changes, 13) << fps;
        EXPECT_FLOAT_EQ(lamp.node()->light.intensity, 0.5f);
    }
}

TEST_F(VehicleFireTest, BlastsAreReportedOncePerLevel) {
    auto* v = new CountingVehicle(&scene.world, types.car, scene.room, translationMatrix(0, 0, 1));
    v->fire.ignite();
    // The second report of level 1 adds neither a blow nor a change of condition.
    v->fire.reportBlast(1);
    v->fire.reportBlast(1);
    EXPECT_EQ(link.blows.size(), 1u);
    EXPECT_EQ(v->conditions, std::vector<float>{-0.4f});
    // Out of solo play the blow is still reported, but the condition is not changed here.
    link.solo = false;
    v->fire.reportBlast(2);
    EXPECT_EQ(link.blows.size(), 2u);
    EXPECT_EQ(v->conditions.size(), 1u);
    // The flame point: the type's flame place, in the world.
    const qvVector expected =
        v->getM().transformPoint(v->nodeFromBody.transformPoint(qvVector(0, 1.5f, 0.5f)));
    EXPECT_NEAR(link.blows[0].y, expected.y, 1e-5);
    EXPECT_NEAR(link.blows[0].z, expected.z, 1e-5);
}

TEST_F(VehicleFireTest, TankerBlastPushesTheTrailerAndEndsItsFire) {
    _Vehicle* t = fromData(types.tanker);
    // Smouldering is enough for a tanker to start its explosion; the link keeps the callback that
    // later reports come through.
    t->fire.smoulder(0);
    ASSERT_EQ(link.blasts.size(), 1u);
    ASSERT_NE(link.notify, nullptr);
    const float vz = t->V.z;
    // With 0 as second argument the report pushes the trailer, here taking 1 off its vertical
    // speed. With 1 it ends the fire, after which a push no longer has an effect.
    link.notify(qvVector(0, -3, 0), 0, t);
    EXPECT_FLOAT_EQ(t->V.z, vz - 1);
    link.notify(qvVector(), 1, t);
    EXPECT_EQ(t->fire.state(), kFirePutOut);
    link.notify(qvVector(0, -3, 0), 0, t);  // no longer burning: nothing
    EXPECT_FLOAT_EQ(t->V.z, vz - 1);

    // An ordinary vehicle starts no explosion.
    _Vehicle* car = fromData(types.car, translationMatrix(10, 0, 1));
    car->fire.ignite();
    EXPECT_EQ(link.blasts.size(), 1u);
}

TEST_F(VehicleFireTest, ReportsAfterTheTrailerIsGoneDoNothing) {
    _Vehicle* t = fromData(types.tanker);
    t->fire.ignite();
    ASSERT_EQ(link.blasts.size(), 1u);
    delete t;
    // The pointer now refers to a deleted trailer. It must not be dereferenced before the trailer
    // is known to exist; both kinds of report return 0.
    EXPECT_EQ(link.notify(qvVector(0, -3, 0), 0, t), 0);
    EXPECT_EQ(link.notify(qvVector(), 1, t), 0);
}

}  // namespace
