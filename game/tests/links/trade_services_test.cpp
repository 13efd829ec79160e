// Dealers, presents and vehicle changes on real trucks of the viewer's test
// world with the world room's object registry: the dealer's vehicle and the
// presents found near the truck, the bought truck taken over, and a
// recorded trade replayed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ai/rules/parking_info.h"
#include "ai/rules/player_accessors.h"
#include "ai/world/ai_player.h"
#include "ai/world/parking_records.h"
#include "ai/world/player_list.h"
#include "ai/world/present_record.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"
#include "engine/anm_registry.h"
#include "engine/warning_log.h"
#include "game/app/game_options.h"
#include "game/links/game_event_services.h"
#include "game/links/game_message_link.h"
#include "game/network/game_message_codec.h"
#include "game/network/game_messages.h"
#include "game/world/event_state.h"
#include "game/world/game_world.h"
#include "game/world/vehicle_wiring.h"
#include "game/world/world_event_dispatch.h"
#include "game/world/world_event_services.h"
#include "physics/car_v.h"
#include "render/collision_shape.h"
#include "testkit/temp_dir.h"
#include "vehicles/placement/world_events.h"
#include "viewer/tests/viewer_world_fixture.h"

namespace {

class TradeServicesTest : public viewertest::ViewerWorldTest {
protected:
    void SetUp() override {
        ViewerWorldTest::SetUp();
        dir.write("truck.ini", "[ENV]\nfullscreen=off\n");
        base = std::make_unique<qvView>(640, 480, 2, 0);
        room = std::make_unique<GameWorld>(base.get(), SurfaceRect{0, 90, 640, 390}, "truck.ini");
        registry = room->anmRegistry();
        setWarningLogName(dir.file("warn.log").c_str());
        registry->addClass(100);
        registry->addClass(101);
        registry->createStateMod("aa");
        // The game's own services, as the session's wiring installs them.
        setWorldEventServices(&gameEventServices());
        setGameMessageServices(&gameMessageLink());
    }
    void TearDown() override {
        setGameMessageServices(nullptr);
        setWorldEventServices(nullptr);
        worldEventState() = WorldEventState{};
        worldTables().parkings.clear();
        if (addedModel) worldTables().vehicleModels.clear();
        for (PresentId p : presents) presentList().erase(p);
        setWarningLogName("warn.log");
        room.reset();
        base.reset();
        ViewerWorldTest::TearDown();
    }
    // A truck's world object holding the vehicle as its loaded item.
    void registerTruck(int id, _Vehicle* vehicle) {
        ASSERT_EQ(registry->createObject(id, "aa"), 0);
        registry->getObject(id)->loaded = vehicle;
    }
    // A dealer of the simulation whose vehicle stands `y` along the road.
    _Vehicle* dealerAt(float y, int id, uint32_t flags) {
        _Vehicle* v = truck(y);
        AI_Player* r = findPlayerRecord(v->player);
        r->flags |= flags;
        r->qvId = id;
        registerTruck(id, v);
        return v;
    }
    // Two truck models: number 0, which every truck of the test world's
    // players names, and a dearer number 1.
    void addTruckModels() {
        ASSERT_TRUE(worldTables().vehicleModels.empty());
        const struct {
            const char* text;
            double price;
        } models[] = {{"MAN", 40000}, {"VOLVO", 90000}};
        for (const auto& m : models) {
            auto model = std::make_unique<VehicleModel>();
            model->index = VehicleId(static_cast<long>(worldTables().vehicleModels.size()));
            model->vehicleKind = kVehicleLorry;
            model->price = m.price;
            model->secondValue = 3;
            model->text = m.text;
            worldTables().vehicleModels.push_back(std::move(model));
        }
        addedModel = true;
    }
    // The seller waits in a dealer's slot of a parking place of its own.
    void parkForSale(PlayerId seller) {
        auto parking = std::make_unique<AI_Parking>();
        parking->value = 7;
        ParkingSlot slot;
        slot.flags = kSlotDealerHere;
        slot.occupant = seller;
        parking->slots.push_back(slot);
        parking->occupiedSlots = 1;
        AI_Player* record = findPlayerRecord(seller);
        record->parkingId = static_cast<int32_t>(worldTables().parkings.size());
        record->parkingSlot = 0;
        worldTables().parkings.push_back(std::move(parking));
    }
    PresentId present(int32_t flags, int objectId) {
        auto record = std::make_unique<PresentRecord>();
        record->flags = flags;
        record->object = objectId;
        presents.push_back(presentList().append(std::move(record)));
        return presents.back();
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
    GameEventServices services;
    std::vector<PresentId> presents;
    bool addedModel = false;
};

TEST_F(TradeServicesTest, TheViewerMovesToTheBoughtTruck) {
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

// In a replay the change makes the bought truck the local player's too (the
// world events' truck, `playerVehicle`); a live game's own truck stays.
TEST_F(TradeServicesTest, AReplayedChangeMovesTheLocalPlayersTruck) {
    _Vehicle* old = truck();
    _Vehicle* bought = truck(30);
    viewer->attach_vehicle(old);
    registerTruck(100001, old);
    registerTruck(100002, bought);
    VehicleChange change;
    change.newVehicleId = 100002;
    change.oldVehicleId = 100001;
    for (const int mode : {kRecordNone, kRecordRecording, kRecordReplay, kRecordDemoReplay}) {
        SCOPED_TRACE(mode);
        gameOptions().recordingMode = mode;
        setLocalPlayerTruckId(100001);
        receive(change);
        EXPECT_EQ(localPlayerTruckId(), mode >= kRecordReplay ? 100002 : 100001);
    }
    gameOptions().recordingMode = kRecordNone;
    setLocalPlayerTruckId(-1);
}

TEST_F(TradeServicesTest, TheDealerIsTheLocalSellerWithinTwenty) {
    _Vehicle* own = truck();
    viewer->attach_vehicle(own);
    dealerAt(25, 100002, 0x40);           // too far
    dealerAt(-12, 100003, 0x100 | 0x40);  // another station's
    _Vehicle* near = dealerAt(15, 100004, 0x400);
    int flags = 0;
    const PlayerId seller = services.findDealerNear(20, flags);
    EXPECT_EQ(seller, near->player);
    EXPECT_EQ(flags & 0x400, 0x400);
    // A seller the simulation has no parking record of offers nothing.
    EXPECT_NE(services.fillParkingInfo(seller), 0);
    const TagRecord dealer = [] {
        TagRecord e;
        e.code = 18;
        return e;
    }();
    worldEventState().info = {};
    setWorldEventServices(&services);
    EXPECT_EQ(dispatchWorldEvent(&dealer), 0);
    setWorldEventServices(nullptr);
    EXPECT_EQ(worldEventState().info.eventValue, -1);
}

TEST_F(TradeServicesTest, TheBoughtTruckTakesTheDriverAndTheOldOneStaysParked) {
    _Vehicle* own = truck();
    viewer->attach_vehicle(own);
    const PlayerId driver = own->player;
    _Vehicle* bought = dealerAt(15, 100004, 0x40);
    int flags = 0;
    const PlayerId seller = services.findDealerNear(20, flags);
    worldEventState().parking.car = seller;
    services.takeBoughtVehicle(seller);
    EXPECT_EQ(viewer->liveVehicle(), bought);
    EXPECT_EQ(bought->player, driver);
    EXPECT_EQ(bought->physicalModel()->cmd.playerDriven, 1);
    EXPECT_EQ(own->player, seller);
    EXPECT_EQ(own->physicalModel()->cmd.playerDriven, 0);
    EXPECT_EQ(own->physicalModel()->cmd.gearRequest, 100);
    worldEventState() = WorldEventState{};
}

// A whole purchase: the truck stands within 20 of a dealer's truck that
// waits for a buyer in a parking place. The dealer's node shows the offer
// until the buy key is pressed; then the simulation trades the two
// players' vehicles (and the capitals' difference), the viewer moves into
// the bought truck and the old one stays parked for the dealer.
TEST_F(TradeServicesTest, ADealersTruckIsBoughtWithTheBuyKey) {
    addTruckModels();
    _Vehicle* own = truck();
    viewer->attach_vehicle(own);
    const PlayerId driver = own->player;
    registerTruck(100001, own);
    findPlayerRecord(driver)->qvId = 100001;
    _Vehicle* forSale = dealerAt(15, 100004, 0x40);
    const PlayerId seller = forSale->player;
    findPlayerRecord(driver)->kind = kKindLive;
    findPlayerRecord(seller)->kind = kKindDealer;
    findPlayerRecord(seller)->truck->model = VehicleId(1);
    parkForSale(seller);
    setPlayerMoney(driver, 60000);
    setWorldEventServices(&services);
    TagRecord dealer;
    dealer.code = kEventDealer;

    EXPECT_EQ(dispatchWorldEvent(&dealer), 0);
    EXPECT_EQ(worldEventState().info.eventType, kEventDealer);
    EXPECT_EQ(worldEventState().info.eventValue, 0);
    EXPECT_EQ(worldEventState().parking.car, seller);
    EXPECT_NE(worldEventState().parking.flags & kParkingCarForSale, 0);
    EXPECT_STREQ(worldEventState().parking.modelText, "VOLVO");
    EXPECT_EQ(viewer->liveVehicle(), own);

    worldEventState().buyRequested = 1;
    EXPECT_EQ(dispatchWorldEvent(&dealer), 1) << dir.read("warn.log");
    EXPECT_EQ(worldEventState().buyRequested, 0);
    EXPECT_EQ(viewer->liveVehicle(), forSale);
    EXPECT_EQ(forSale->player, driver);
    EXPECT_EQ(own->player, seller);
    EXPECT_EQ(findPlayerRecord(driver)->qvId, 100004);
    EXPECT_EQ(findPlayerRecord(seller)->qvId, 100001);
    // The dearer truck cost the difference of the two trucks' worth.
    EXPECT_EQ(findPlayerRecord(driver)->truck->model, VehicleId(1));
    EXPECT_NEAR(getPlayerMoney(driver), 60000 - (90000 - 40000), 1e-6);
}

// A picked present's world object is taken out of the world and the
// registry; a present whose object is gone ends the program by its name.
TEST_F(TradeServicesTest, APickedPresentsObjectLeavesTheRegistry) {
    viewer->attach_vehicle(truck());
    registerTruck(101003, truck(10));
    const PresentId box = present(0x40, 101003);
    services.removePresentObject(box);
    EXPECT_EQ(registry->getObject(101003), nullptr);
    EXPECT_EXIT(services.removePresentObject(box), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("Incorrect qvPresentId"), std::string::npos) << dir.read("warn.log");
}

TEST_F(TradeServicesTest, PresentsAreFoundByTheirFlagsAndPlace) {
    viewer->attach_vehicle(truck());
    registerTruck(101001, truck(25));
    registerTruck(101002, truck(-10));
    present(0x20, 101001);
    const PresentId nearer = present(0x20 | 0x40, 101002);
    present(0x40, 101999);  // its object is gone: skipped with a warning
    int flags = 0;
    EXPECT_EQ(services.findPresent(0x20, 0, 30, true, flags), nearer);
    EXPECT_EQ(flags, 0x60);
    // Cargo boxes: goods and no semitrailer, within 20.
    EXPECT_EQ(services.findPresent(0x40, 0x20, 20, false, flags), noPresent());
    EXPECT_EQ(services.findPresent(0x20, 0, 5, true, flags), noPresent());
}

}  // namespace
