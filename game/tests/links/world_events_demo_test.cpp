// The world events on a real truck of the viewer's test world, driven by a
// player of the simulation: the services the game installs answer from the
// truck's tank and the player's cash.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <vector>

#include "ai/rules/player_accessors.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/simulation_state.h"
#include "engine/game_clock.h"
#include "engine/warning_log.h"
#include "game/app/still_picture.h"
#include "game/hud/hud_panels.h"
#include "game/links/game_event_services.h"
#include "game/world/event_state.h"
#include "game/world/world_event_dispatch.h"
#include "physics/car_v.h"
#include "physics/tech_system.h"
#include "render/collision_shape.h"
#include "vehicles/vehicle/traffic_lights.h"
#include "viewer/tests/viewer_world_fixture.h"

namespace {

class WorldEventsDemo : public viewertest::ViewerWorldTest {
protected:
    void SetUp() override {
        ViewerWorldTest::SetUp();
        setWorldEventServices(&services);
        resetWorldEventState();
    }
    void TearDown() override {
        setWorldEventServices(nullptr);
        resetWorldEventState();
        ViewerWorldTest::TearDown();
    }
    GameEventServices services;
};

TEST_F(WorldEventsDemo, ThreeOfCashAtThePetrolStationBuyWhatTheyPay) {
    _Vehicle* lorry = truck();
    viewer->attach_vehicle(lorry);
    TechSystem& tank = lorry->physicalModel()->tech[TS_FUEL];
    const float capacity = tank.newValue();
    ASSERT_GT(capacity, 105.0f);
    tank.setValue(capacity - 100);
    setPlayerMoney(lorry->player, 3);

    TagRecord petrol;
    petrol.code = kEventPetrol;
    // The zone reports the truck in every frame it stands there: the first
    // frame spends the cash, the others find nothing to pay with.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(dispatchWorldEvent(&petrol), 1);
    EXPECT_DOUBLE_EQ(getPlayerMoney(lorry->player), 0);
    EXPECT_NEAR(tank.value(), capacity - 100 + 0.6, 1e-3);

    // A full tank pays nothing.
    tank.setValue(capacity);
    setPlayerMoney(lorry->player, 500);
    dispatchWorldEvent(&petrol);
    EXPECT_DOUBLE_EQ(getPlayerMoney(lorry->player), 500);
}

TEST_F(WorldEventsDemo, TheStatePanelStaysTenSeconds) {
    _Vehicle* lorry = truck();
    viewer->attach_vehicle(lorry);
    const double before = gameTime();
    services.showStatePanel();
    EXPECT_EQ(panelSwitches().state, 1);
    // Stamped by the game clock, the one the action monitor closes it by.
    const double opened = statePanelStamp();
    EXPECT_GE(opened, before);
    EXPECT_LE(opened, gameTime());
    EXPECT_FALSE(closeStatePanelWhenDue(opened + 9999.0));
    EXPECT_TRUE(closeStatePanelWhenDue(opened + kStatePanelMs));
    EXPECT_EQ(panelSwitches().state, 0);
}

// The cargo the simulation reports replaces the truck's load each time and
// leaves the body's limits in place, so a second load still finds room.
TEST_F(WorldEventsDemo, TheTrucksLoadIsSetAgainWithinItsLimits) {
    _Vehicle* lorry = truck();
    viewer->attach_vehicle(lorry);
    const double payload = services.maxLoadMass(), room = services.maxLoadVolume();
    ASSERT_GT(payload, 100.0);
    ASSERT_GT(room, 2.0);
    for (const double mass : {100.0, 60.0, 0.0}) {
        services.setTruckLoad(mass, mass / 50);
        EXPECT_NEAR(services.loadMass(), mass, 1e-3);
        EXPECT_NEAR(services.loadVolume(), mass / 50, 1e-4);
        EXPECT_DOUBLE_EQ(services.maxLoadMass(), payload);
        EXPECT_DOUBLE_EQ(services.maxLoadVolume(), room);
    }
}

TEST_F(WorldEventsDemo, DeepWaterLosesTheTruckBelowTheZonesLevel) {
    _Vehicle* lorry = truck();
    viewer->attach_vehicle(lorry);
    TagRecord water;
    water.code = kEventDeepWater;
    water.wordCount = 1;
    water.words = std::make_unique<uint32_t[]>(1);
    const float below = static_cast<float>(lorry->getM().row[3].z) - 1.0f;
    water.words[0] = std::bit_cast<uint32_t>(below);
    dispatchWorldEvent(&water);
    EXPECT_FALSE(truckLostPending());
    water.words[0] = std::bit_cast<uint32_t>(below + 2.0f);
    dispatchWorldEvent(&water);
    EXPECT_TRUE(takeTruckLost());
    EXPECT_FALSE(truckLostPending());
}

// A node of the event type with the value and data floats.
TagRecord eventNode(int type, int value, std::vector<float> data = {}) {
    TagRecord e;
    e.code = type;
    e.value = value;
    e.wordCount = static_cast<int32_t>(data.size());
    if (!data.empty()) {
        e.words = std::make_unique<uint32_t[]>(data.size());
        for (size_t i = 0; i < data.size(); ++i) e.words[i] = std::bit_cast<uint32_t>(data[i]);
    }
    return e;
}

TEST_F(WorldEventsDemo, CheckPointsCountOnlyWhileTheSimulationsRaceRuns) {
    viewer->attach_vehicle(truck());
    const TagRecord first = eventNode(kEventCheckPoint, 0);
    simulationState().raceState = 2;  // assembled, not started
    dispatchWorldEvent(&first);
    EXPECT_EQ(worldEventState().lastCheckPoint, -1);
    simulationState().raceState = 1;
    dispatchWorldEvent(&first);
    EXPECT_EQ(worldEventState().lastCheckPoint, 0);
    simulationState().raceState = 3;
}

TEST_F(WorldEventsDemo, RedAtTheStopLineIsFinedOnlyWithThePoliceNear) {
    _Vehicle* lorry = truck();
    viewer->attach_vehicle(lorry);
    AI_Player* driver = findPlayerRecord(lorry->player);
    ASSERT_NE(driver, nullptr);
    const TagRecord stopLine = eventNode(kEventTrafficLight, 40);

    // The police car stands 300 away: the red light goes unseen.
    _Vehicle* police = truck(300);
    findPlayerRecord(police->player)->kind = kKindPolice;
    worldEventState().lightPassAllowed = 0;
    dispatchWorldEvent(&stopLine);
    EXPECT_DOUBLE_EQ(driver->violations.redLight, 0.0);
    EXPECT_EQ(worldEventState().lightPassAllowed, 1);

    // Within 200 it sees it; green (passing allowed) is never fined.
    _Vehicle* near = truck(150);
    findPlayerRecord(near->player)->kind = kKindPolice;
    dispatchWorldEvent(&stopLine);
    EXPECT_DOUBLE_EQ(driver->violations.redLight, 0.0);
    worldEventState().lightPassAllowed = 0;
    dispatchWorldEvent(&stopLine);
    EXPECT_DOUBLE_EQ(driver->violations.redLight, 830.0);
}

TEST_F(WorldEventsDemo, TheCrossingsPhaseDecidesThePassBeforeTheStopLine) {
    viewer->attach_vehicle(truck());
    TRFLights* lights = startTrafficLights(&scene.world);
    ASSERT_NE(lights, nullptr);
    // Zone 0 side 0 passes on the go flag; side 1 on its inverse.
    for (int phase : {0, 6}) {
        ASSERT_TRUE(lights->applyPhase(phase));
        const int go = lights->goFlag();
        EXPECT_EQ(go, phase == 6 ? 1 : 0);
        const TagRecord side0 = eventNode(kEventTrafficLight, 0), side1 = eventNode(kEventTrafficLight, 1);
        dispatchWorldEvent(&side0);
        EXPECT_EQ(worldEventState().lightPassAllowed, go) << phase;
        dispatchWorldEvent(&side1);
        EXPECT_EQ(worldEventState().lightPassAllowed, go ? 0 : 1) << phase;
    }
    scene.world.tasks().remove(lights);
    delete lights;
}

TEST_F(WorldEventsDemo, ASpeedCameraAheadWarnsTheTruckAndOneBehindDoesNot) {
    _Vehicle* lorry = truck();
    viewer->attach_vehicle(lorry);
    // The truck heads along the world's y axis; the camera's normal faces
    // it or the other way.
    const TagRecord behind = eventNode(kEventSpeedCamera, -1, {80, 0, -1, 0});
    dispatchWorldEvent(&behind);
    EXPECT_FLOAT_EQ(lorry->radarWarning, 0.0f);
    const TagRecord ahead = eventNode(kEventSpeedCamera, -1, {80, 0, 1, 0});
    dispatchWorldEvent(&ahead);
    EXPECT_FLOAT_EQ(lorry->radarWarning, 0.5f);
}

TEST_F(WorldEventsDemo, APumpHitByTheTruckIsChargedToItsDriversAccident) {
    _Vehicle* lorry = truck();
    viewer->attach_vehicle(lorry);
    services.addDamageCharge(6200.0);
    services.setSecondFlags(0x20);
    const AI_Player* driver = findPlayerRecord(lorry->player);
    EXPECT_DOUBLE_EQ(driver->violations.accident.amount, 6200.0);
    EXPECT_EQ(driver->violations.accident.violationBits, 0x20);
}

}  // namespace
