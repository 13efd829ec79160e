// The world events on a real truck of the viewer's test world, driven by a
// player of the simulation: the services the game installs answer from the
// truck's tank and the player's cash.
#include <gtest/gtest.h>

#include <bit>
#include <memory>

#include "ai/rules/player_accessors.h"
#include "engine/warning_log.h"
#include "game/event_state.h"
#include "game/game_event_services.h"
#include "game/hud_panels.h"
#include "game/still_picture.h"
#include "game/world_event_dispatch.h"
#include "physics/car_v.h"
#include "physics/tech_system.h"
#include "render/collision_shape.h"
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
    services.showStatePanel();
    EXPECT_EQ(panelSwitches().state, 1);
    EXPECT_FALSE(closeStatePanelWhenDue(0 + 9999.0));
    EXPECT_TRUE(closeStatePanelWhenDue(0 + kStatePanelMs));
    EXPECT_EQ(panelSwitches().state, 0);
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

}  // namespace
