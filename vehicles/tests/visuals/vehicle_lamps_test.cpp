// A vehicle's lamp switches as it is drawn: stop, reversing, glow and head
// lamps by the lamp words and the damage, the siren and the rotating police
// lamp, the company logo, the horn and its sound, the front lamps' light
// and the body's collision variant.
#include "vehicles/visuals/vehicle_lamps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/group_nodes.h"
#include "vehicles/tests/recording_effect_sink.h"
#include "vehicles/tests/vehicle_world.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"
#include "vehicles/visuals/vehicle_visuals.h"

namespace {

// Draws vehicles, or runs single draw steps, and reads which child each lamp, siren, horn or logo
// switch is left on. The switches hang on the type's and the global node tables, not on the
// vehicle, so the fixture points those tables at its own case nodes. A test creates a vehicle,
// stands the nodes in, sets flags, damage or the player, and compares the index after the step.
// The front lamps are judged by what the effect sink records instead, and the collision variant by
// the type's own switch.
constexpr float kTwoPi = 6.28318530718f;

// A case node with `lists` children standing in for the fixtures' own.
struct Switch : qvCaseNode {
    Switch(const char* name, int lists) : qvCaseNode(name) { setListCount(lists); }
};

class VehicleLamps : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        installVehicleLampSteps();
    }
    void TearDown() override {
        // The hooks and the logo query are global: left in place they would carry over into the
        // next test.
        vehicleDrawHooks() = VehicleDrawHooks();
        installPlayerLogoQuery(nullptr);
        VehicleWorld::TearDown();
    }

    // The type's lamp switches replaced by the test's own.
    void standInLamps(int techIndex) {
        VehicleTypeNodes& type = vehicleTypeNodes[techIndex];
        type.stopLamp[0] = &stopL;
        type.stopLamp[1] = &stopR;
        type.backLamp[0] = &backL;
        type.backLamp[1] = &backR;
        for (int k = 0; k < 4; ++k) type.glowKey[k] = &glow[k];
        type.frontGlow[0] = &frontGlowL;
        type.sirenKey = &siren;
        type.copLightKey = &copLight;
        type.icon = &logo;
        vehicleGlobalNodes.headLightKey = &headLight;
        vehicleGlobalNodes.hornKey = &horn;
    }

    // Stop lamps have three children: 0 dark, 1 braking, 2 the tail light. The reversing lamps
    // have two, off and on.
    Switch stopL{"StopFaraKeyL", 3}, stopR{"StopFaraKeyR", 3}, backL{"BackFaraKeyL", 2},
        backR{"BackFaraKeyR", 2};
    Switch glow[4] = {{"FGLKey", 2}, {"FGRKey", 2}, {"BGLKey", 2}, {"BGRKey", 2}};
    Switch frontGlowL{"GlowFLKey", 2}, headLight{"HeadLightKey", 2}, horn{"HornKey", 2};
    // Child 0 is the dark or blank one. The police lamp adds six children for its turn, and a
    // logo's child is the query's number plus one.
    Switch siren{"CopSirenKey", 2}, copLight{"CopLightKey", 7}, logo{"IconKey", 9};
};

TEST_F(VehicleLamps, RearLampsFollowTheLampWordsAndTheRearZones) {
    _Vehicle* v = fromData(types.car);
    standInLamps(types.car);
    struct Case {
        const char* what;
        int night, brake, reversing;
        bool leftBroken, zonesTakeDamage;
        int stopL, stopR, backL, backR;
    };
    // In the row broken at night the whole right lamp shows 1, so braking outranks the tail light,
    // while the damaged left one falls back to 2. Damage counts only while kVehicleFlagDamageTable
    // is set: the last row clears it, and the broken lamp brakes as if whole.
    const Case cases[] = {
        {"by day, nothing", 0, 0, 0, false, true, 0, 0, 0, 0},
        {"at night the tail lights", 1, 0, 0, false, true, 2, 2, 0, 0},
        {"braking", 0, 1, 0, false, true, 1, 1, 0, 0},
        {"reversing", 0, 0, 1, false, true, 0, 0, 1, 1},
        {"broken at night: the tail light still", 1, 1, 1, true, true, 2, 1, 0, 1},
        {"broken by day: dark", 0, 1, 1, true, true, 0, 1, 0, 1},
        {"a helicopter body's broken lamp still brakes", 1, 1, 0, true, false, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        v->nightFlag = c.night;
        v->brakeFlag = c.brake;
        v->reversingFlag = c.reversing;
        v->damageTable[kLampZoneBackLeft].index = c.leftBroken ? 1 : 0;
        v->flags =
            c.zonesTakeDamage ? (v->flags | kVehicleFlagDamageTable) : (v->flags & ~kVehicleFlagDamageTable);
        v->updateRearLamps();
        EXPECT_EQ(stopL.index, c.stopL) << c.what;
        EXPECT_EQ(stopR.index, c.stopR) << c.what;
        EXPECT_EQ(backL.index, c.backL) << c.what;
        EXPECT_EQ(backR.index, c.backR) << c.what;
        for (const Switch& g : glow) EXPECT_EQ(g.index, c.night) << c.what;
        EXPECT_EQ(headLight.index, c.night) << c.what;
    }
    // The head lamps alone light the head lamp switch; the front glows stay off.
    frontGlowL.index = 1;
    v->nightFlag = 0;
    v->headlampMode = 2;
    v->updateRearLamps();
    EXPECT_EQ(headLight.index, 1);
    EXPECT_EQ(frontGlowL.index, 0);
}

TEST_F(VehicleLamps, TheDrawStepsSetTheLampsHornAndLogo) {
    _Vehicle* v = fromData(types.lorry);
    standInLamps(types.lorry);
    installPlayerLogoQuery([](PlayerId) { return 4; });
    v->player = PlayerId{2, 1};
    v->brakeFlag = 1;
    v->ownTech[kHornUpgradeSystem].level = 1;
    // One call runs the lamp, horn and logo steps together; the query's 4 comes out as child 5.
    v->updateVisuals(nullptr, 0);
    EXPECT_EQ(stopL.index, 1);
    EXPECT_EQ(horn.index, 1);
    EXPECT_EQ(logo.index, 5);
}

TEST_F(VehicleLamps, TheSirenNeedsAFitVehicle) {
    _Vehicle* v = fromData(types.car);
    standInLamps(types.car);
    v->sirenFlag = 1;
    const qvMatrix upright = v->M;
    v->refNode.renderAt(0, qvMatrix(), qvMatrix(), nullptr);
    EXPECT_EQ(v->sirenFlag, 1);
    EXPECT_EQ(siren.index, 1);
    EXPECT_EQ(copLight.index, 1);

    // Laid over until its up axis has z 0.15: a working factor of 0.3.
    qvMatrix tipped = rotationX(std::acos(0.15f));
    // Only the tilt changes, the position is kept. The up axis of 0.15 doubles into the factor
    // 0.3, which is too little for the siren.
    tipped.row[3] = upright.row[3];
    v->M = tipped;
    ASSERT_NEAR(v->equipmentCondition(), 0.3f, 1e-5f);
    v->refNode.renderAt(0, qvMatrix(), qvMatrix(), nullptr);
    // The draw clears the vehicle's own flag and does not just darken the switches, so the request
    // for the siren is gone too.
    EXPECT_EQ(v->sirenFlag, 0);
    EXPECT_EQ(siren.index, 0);
    EXPECT_EQ(copLight.index, 0);
}

TEST_F(VehicleLamps, FrontLampsGoDarkWithTheFrontCentreOrBothSides) {
    vehicletest::RecordingEffectSink sink;
    _Vehicle* v = fromData(types.car);
    const VehicleTypeNodes& type = vehicleTypeNodes[types.car];
    ASSERT_TRUE(type.frontLamp[0] && type.frontLamp[1]);
    struct Case {
        int mode;
        int fc, fr, fl;
        int value;
    };
    // A broken front centre darkens the lamps by itself, a broken side only together with the
    // other side. Otherwise the head lamp mode passes through as it is.
    const Case cases[] = {{2, 0, 0, 0, 2}, {1, 0, 0, 0, 1}, {0, 0, 0, 0, 0}, {2, 1, 0, 0, 0},
                          {2, 0, 1, 0, 2}, {2, 0, 0, 1, 2}, {2, 0, 1, 1, 0}};
    for (const Case& c : cases) {
        v->headlampMode = c.mode;
        v->damageTable[kLampZoneFrontCentre].index = c.fc;
        v->damageTable[kLampZoneFrontRight].index = c.fr;
        v->damageTable[kLampZoneFrontLeft].index = c.fl;
        sink.fronts.clear();
        v->refNode.renderAt(0, qvMatrix(), qvMatrix(), nullptr);
        ASSERT_EQ(sink.fronts.size(), 1u);
        EXPECT_EQ(sink.fronts[0].lamp, type.frontLamp[0]);
        EXPECT_EQ(sink.fronts[0].lamp1, type.frontLamp[1]);
        EXPECT_EQ(sink.fronts[0].value, c.value) << c.mode << c.fc << c.fr << c.fl;
    }
}

TEST_F(VehicleLamps, ThePoliceLampTurnsThroughSixChildren) {
    struct Case {
        float angle;
        int child;
    };
    // Each child covers a sixth of a turn, about 1.047. 3.14 / 1.047 is just under 3, which is the
    // third child, and 6.1 gives 5.8, the sixth. A full turn wraps to child 1 and not to 0, which
    // is the dark one.
    for (const Case& c : {Case{0, 1}, Case{1.0f, 1}, Case{3.14f, 3}, Case{6.1f, 6}, Case{kTwoPi, 1}})
        EXPECT_EQ(policeLightChild(c.angle), c.child) << c.angle;

    _Vehicle* v = fromData(types.car);
    standInLamps(types.car);
    qvSpace red{"test_car_clRedSpace"}, blue{"test_car_clBlueSpace"};
    VehicleTypeNodes& type = vehicleTypeNodes[types.car];
    type.policeSpace[0] = &red;
    type.policeSpace[1] = &blue;
    type.policeSpacePoint[0] = qvVector(-0.4f, 0, 1.5f);
    type.policeSpacePoint[1] = qvVector(0.4f, 0, 1.5f);
    v->policeLightsFlag = 1;
    // Two separate angles: this one picks the lamp's child, the beam angle turns the two spaces.
    v->policeLightAngle = 6.1f;
    v->policeBeamAngle = 0.5f;
    showPoliceLightsAndLogo(*v);
    EXPECT_EQ(siren.index, 1);
    EXPECT_EQ(copLight.index, 6);
    for (auto [space, point] :
         {std::pair{&red, type.policeSpacePoint[0]}, std::pair{&blue, type.policeSpacePoint[1]}}) {
        qvMatrix m;
        space->getMatrix(m);
        // Turned by twice the beam angle about Z, standing at its point.
        EXPECT_NEAR(m.row[0].x, std::cos(1.0f), 1e-5f);
        EXPECT_NEAR(m.row[0].y, std::sin(1.0f), 1e-5f);
        EXPECT_NEAR(length(m.row[3] - point), 0, 1e-5f);
    }
    v->policeLightsFlag = 0;
    showPoliceLightsAndLogo(*v);
    EXPECT_EQ(siren.index, 0);
    EXPECT_EQ(copLight.index, 0);
    // Both spaces are locals of this test, so the type's table must let go of them before they are
    // destroyed.
    type.policeSpace[0] = type.policeSpace[1] = nullptr;
}

TEST_F(VehicleLamps, OnlyALorryWithAPlayerShowsItsCompanyLogo) {
    installPlayerLogoQuery([](PlayerId p) { return p == PlayerId{3, 1} ? 5 : -1; });
    struct Case {
        const char* what;
        int techIndex;
        PlayerId player;
        int logo;
    };
    const Case cases[] = {
        {"a company's lorry", types.lorry, PlayerId{3, 1}, 6},
        {"an independent player without vehicles", types.lorry, PlayerId{4, 1}, 0},
        {"a lorry without a player", types.lorry, noPlayer(), 0},
        {"a car", types.car, PlayerId{3, 1}, 0},
    };
    for (const Case& c : cases) {
        _Vehicle* v = fromData(c.techIndex);
        standInLamps(c.techIndex);
        v->player = c.player;
        // Preset to 3 so that a 0 afterwards proves the step wrote the switch and did not pass the
        // vehicle over.
        logo.index = 3;
        showPoliceLightsAndLogo(*v);
        EXPECT_EQ(logo.index, c.logo) << c.what;
        delete v;
    }
    // A semitrailer without a physical model keeps what its tractor showed.
    _Vehicle* trailer = fromData(types.semiTrailer);
    standInLamps(types.semiTrailer);
    logo.index = 3;
    showPoliceLightsAndLogo(*trailer);
    EXPECT_EQ(logo.index, 3);
}

TEST_F(VehicleLamps, TheHornByUpgradeAndMass) {
    // Only the addresses of these integers matter: they serve as three distinct sound handles to
    // compare.
    int upgraded = 0, lorry = 0, car = 0;
    vehicleGlobalNodes.hornupgrSound = &upgraded;
    vehicleGlobalNodes.hornSound = &lorry;
    vehicleGlobalNodes.carhornSound = &car;
    _Vehicle* v = fromData(types.car);
    standInLamps(types.car);
    _Car_V_STR& rec = vehicleTech[types.car];
    const float mass = rec.mass;
    struct Case {
        float mass;
        int level;
        void* sound;
        int key;
    };
    // The limit lies at 4000, which already takes the lorry's horn. The upgrade outranks the mass:
    // at 1000 it still gives its own sound, and the key follows the upgrade alone.
    for (const Case& c : {Case{3999, 0, &car, 0}, Case{4000, 0, &lorry, 0}, Case{12000, 0, &lorry, 0},
                          Case{1000, 1, &upgraded, 1}}) {
        rec.mass = c.mass;
        v->ownTech[kHornUpgradeSystem].level = c.level;
        EXPECT_EQ(v->hornSound(), c.sound) << c.mass;
        showHornKey(*v);
        EXPECT_EQ(horn.index, c.key) << c.mass;
    }
    // The record is shared by the type, so the edited mass is put back by hand.
    rec.mass = mass;
}

TEST_F(VehicleLamps, TheRecordsDetailChoosesTheCollisionVariant) {
    _Vehicle* v = fromData(types.car);
    auto* key = static_cast<qvCaseNode*>(vehicleTypeNodes[types.car].collisionSwitch);
    ASSERT_NE(key, nullptr);
    struct Case {
        int detail;
        int child;
    };
    key->index = 1;
    // Detail 1 picks child 2, detail 2 child 0 and detail 3 child 1. The index carries over
    // between the rows: 0 and 4 come after 3 and end on the 1 it left.
    for (const Case& c : {Case{1, 2}, Case{2, 0}, Case{3, 1}, Case{0, 1}, Case{4, 1}}) {
        v->netVehIn.detailLevel = static_cast<uint8_t>(c.detail);
        NodeQuery q;
        // The query's result is not looked at; collide is called because it sets the switch on its
        // way.
        v->refNode.collide(0, q);
        EXPECT_EQ(key->index, c.child) << c.detail;
    }
}

}  // namespace
