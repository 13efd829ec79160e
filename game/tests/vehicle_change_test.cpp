// A recorded dealer trade replayed on real trucks: the viewer moves to the
// bought truck when its world object is loaded, and the replay follows it.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anm_registry.h"
#include "engine/warning_log.h"
#include "game/game_message_codec.h"
#include "game/game_message_link.h"
#include "game/game_messages.h"
#include "game/game_world.h"
#include "game/vehicle_wiring.h"
#include "testkit/temp_dir.h"
#include "viewer/tests/viewer_world_fixture.h"

namespace {

class VehicleChangeTest : public viewertest::ViewerWorldTest {
protected:
    void SetUp() override {
        ViewerWorldTest::SetUp();
        dir.write("truck.ini", "[ENV]\nfullscreen=off\n");
        base = std::make_unique<qvView>(640, 480, 2, 0);
        room = std::make_unique<GameWorld>(base.get(), SurfaceRect{0, 90, 640, 390}, "truck.ini");
        registry = room->anmRegistry();
        registry->addClass(100);
        registry->createStateMod("aa");
    }
    void TearDown() override {
        room.reset();
        base.reset();
        ViewerWorldTest::TearDown();
    }
    // A truck's world object holding the vehicle as its loaded item.
    void registerTruck(int id, _Vehicle* vehicle) {
        ASSERT_EQ(registry->createObject(id, "aa"), 0);
        registry->getObject(id)->loaded = vehicle;
    }
    void receive(const VehicleChange& change) {
        const std::vector<uint8_t> body = encodeVehicleChange(change);
        onGameMessage(kMsgVehicleChange, body.data(), static_cast<int>(body.size()), 0, link);
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    std::unique_ptr<qvView> base;
    std::unique_ptr<GameWorld> room;
    AnmRegistry* registry = nullptr;
    GameMessageLink link;
};

TEST_F(VehicleChangeTest, TheViewerMovesToTheBoughtTruck) {
    _Vehicle* old = truck();
    _Vehicle* bought = truck(30);
    viewer->attach_vehicle(old);
    registerTruck(100001, old);
    registerTruck(100002, bought);

    VehicleChange change;
    change.newVehicleId = change.oldVehicleId = 100002;
    receive(change);
    EXPECT_EQ(viewer->liveVehicle(), bought);
    EXPECT_EQ(replayedPlayerTruckId(), 100002);

    // A truck whose object is not loaded, named without its place, cannot
    // be reached: the viewer stays.
    ASSERT_EQ(registry->createObject(100005, "aa"), 0);
    change.newVehicleId = 100005;
    receive(change);
    EXPECT_EQ(viewer->liveVehicle(), bought);
    EXPECT_EQ(replayedPlayerTruckId(), 100005);
}

}  // namespace
