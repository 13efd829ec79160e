// The board's truck as the running game reads it: a replay's truck is a
// copy driven by its record, without a physical model, and its engine speed
// and gear come from the record, its speed too.
#include <gtest/gtest.h>

#include "game/hud/game_hud_link.h"
#include "viewer/tests/viewer_world_fixture.h"

namespace {

class GameHudTruckTest : public viewertest::ViewerWorldTest {};

TEST_F(GameHudTruckTest, ACopyDrivenByItsRecordShowsTheRecordsEngineAndGear) {
    _Vehicle* copy = fromData(types.lorry, translationMatrix(0, 0, 1), 77);
    ASSERT_EQ(copy->physicalModel(), nullptr);
    drive(copy);
    viewer->attach_vehicle(copy);
    ASSERT_EQ(theViewer->liveVehicle(), copy);
    copy->readouts.speed = 10;
    copy->readouts.engineSpeed = 1800;
    copy->readouts.gear = 4;
    GameHudLink link;
    const HudTruck t = link.truck();
    EXPECT_TRUE(t.present);
    EXPECT_FALSE(t.physical);
    EXPECT_DOUBLE_EQ(t.speed, 10);
    EXPECT_DOUBLE_EQ(t.engineSpeed, 1800);
    EXPECT_EQ(t.gear, 4);

    // The truck the player drives reads its model, as before.
    _Vehicle* own = truck();
    viewer->attach_vehicle(own);
    _Car_V& m = *own->physicalModel();
    m.shownTach = 900;
    m.shownGear = 2;
    m.shownVel = -3;
    const HudTruck driven = link.truck();
    EXPECT_TRUE(driven.physical);
    EXPECT_DOUBLE_EQ(driven.engineSpeed, 900);
    EXPECT_EQ(driven.gear, 2);
    EXPECT_DOUBLE_EQ(driven.speed, 3);
}

}  // namespace
