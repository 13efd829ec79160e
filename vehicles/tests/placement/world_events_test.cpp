// The world's side of the simulation's player messages.
#include "vehicles/placement/world_events.h"

#include "ai/rules/order_loading.h"
#include "ai/rules/player_accessors.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/present_record.h"
#include "ai/world/road_geometry.h"
#include "ai/world/world_registries.h"
#include "engine/anm_registry.h"
#include "net/net_hooks.h"
#include "platform/fs.h"
#include "testkit/anm_obj_record_writer.h"
#include "testkit/recording_game_link.h"
#include "testkit/road_network_builder.h"
#include "vehicles/placement/anm_obj_record.h"
#include "vehicles/tests/vehicle_world.h"
#include "vehicles/traffic/race_lanes.h"
#include "vehicles/traffic/second_car.h"

namespace world_events_test {

// Sends player and present messages to onWorldEvent and onPresentEvent and looks at what they
// leave behind: records in the object registry, the player's qvId, a loaded driver's lane wishes,
// and the calls made to the game. The game's side is a WorldEventGame whose callbacks write into
// the lists below. One computer player on a one-road network is the subject throughout. The answer
// of an event is 0 or -1, and -1 does not mean that nothing happened: a leaving player's object is
// deleted and -1 still comes back.
constexpr int32_t kTruck = 100007;

int timeOuts = 0;

// What the game was asked to show and to make.
struct Shown {
    int kind, a, b;
};
// The recorders are at file level so that callbacks without captures can write to them; they
// outlive a test, and SetUp empties them.
std::vector<Shown> messages;
std::vector<std::pair<int, int>> raceDisplays;
// Keeps its own copies of the names, because the callback is handed bare pointers.
struct Made {
    std::string module, room;
    qvVector at;
    int tech;
};
std::vector<Made> vehicleObjects, semitrailerObjects;
// The id both object makers answer with, so a test decides whether the game made something; 0
// stands for nothing made.
int nextObjectId = 0;

// The first free id from `id` on among the block's 500 object numbers,
// round to the block's start; -1 when all are taken, as the game answers.
int firstFreeInBlock(const AnmRegistry& registry, int id) {
    // Rounds the id down to its block. With base 100000, a search from 100498 tries 100498 and
    // 100499, then (498 + 2) % 500 = 0 brings it round to 100000.
    const int base = id / kAnmIdsPerBlock * kAnmIdsPerBlock;
    for (int k = 0; k < kPlayerTruckIds; ++k) {
        const int candidate = base + (id - base + k) % kPlayerTruckIds;
        if (!registry.getObject(candidate)) return candidate;
    }
    return -1;
}

// The simulation's link with a current player.
struct EventsLink : testkit::RecordingGameLink {
    PlayerId current = noPlayer();
    PlayerId currentPlayerId() override { return current; }
};

// Builds the surroundings an event needs, in order: the road file is saved before loadAIWorld
// reads it, and the player is put on road 0 only once that road exists. The registry knows just
// the player trucks' block, so a test with semitrailer objects adds theirs.
class WorldEvents : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        platform::makeDirectory("ENV");
        testkit::RoadNetworkBuilder network("tb");
        network.road(network.node("c0", {0, 0, 0}), network.node("c1", {100, 0, 0}));
        ASSERT_TRUE(network.save("ENV/roads.way"));
        loadAIWorld("ENV", &aiLink);
        clearPlayers();
        registry = scene.world.anmRegistry();
        registry->addClass(kAnmBlockPlayerTrucks);
        WorldEventGame game;
        game.registry = registry;
        game.timeOut = [] { ++timeOuts; };
        game.showScreenMessage = [](int kind, const char* text, int a, int b) {
            // The handlers pass numbers only, and the game is expected to get no text with them.
            EXPECT_EQ(text, nullptr);
            messages.push_back({kind, a, b});
        };
        game.setRaceDisplay = [](int first, int second) { raceDisplays.push_back({first, second}); };
        game.findFreeAnmIndex = firstFreeInBlock;
        game.createVehicleObject = [](AnmRegistry&, const char* module, const char* room, const qvMatrix& m,
                                      int tech) {
            vehicleObjects.push_back({module ? module : "", room ? room : "", m.row[3], tech});
            return nextObjectId;
        };
        game.createSemitrailerObject = [](AnmRegistry&, const char* module, const char* room,
                                          const qvMatrix& m, int model) {
            semitrailerObjects.push_back({module ? module : "", room ? room : "", m.row[3], model});
            return nextObjectId;
        };
        messages.clear();
        raceDisplays.clear();
        vehicleObjects.clear();
        semitrailerObjects.clear();
        installWorldEventGame(game);
        // Clears what the events remember from one call to the next. The test that fills the block
        // relies on it, since it expects its first truck to be 100000 whatever ran before.
        resetWorldEvents();
        AI_Player& p = addPlayer("trucker");
        p.kind = kKindAI;
        PositionId place;
        place.road = RoadId(0);
        place.offset = 0.5;
        p.setPosition(place);
        player = p.selfId;
    }
    // The present list, the vehicle models and the installed game are global and would carry over
    // into the next test, so each is emptied here. An empty WorldEventGame also takes back a
    // networkGame flag a test has set.
    void TearDown() override {
        presentList().clear();
        worldTables().vehicleModels.clear();
        installWorldEventGame(WorldEventGame());
        registry->reset();
        clearPlayers();
        shutdownAI();
        VehicleWorld::TearDown();
    }
    // Plants an unloaded truck at x = 900 in room_old and gives its id to the player. The record
    // itself names no player yet, so a test can see an event write the player word.
    AnmObject* truck() {
        testkit::AnmObjRecordBytes r;
        r.model = types.car;  // the fixture car has a cluster for variant 0
        r.room = "room_old";
        r.matrix = translationMatrix(900, 0, 0);
        const std::vector<uint8_t> bytes = testkit::anmObjRecord(r);
        registry->createObject(kTruck, "tb");
        registry->setObjectData(kTruck, "tb", 300, bytes.data());
        setPlayerVehicle(player, kTruck);
        return registry->getObject(kTruck);
    }
    AnmObjRecord recordOf(const AnmObject& o) {
        AnmObjRecord r;
        EXPECT_EQ(readAnmObjRecord(o.data.data(), o.data.size(), 1000, &r), nullptr);
        return r;
    }
    EventsLink aiLink;
    AnmRegistry* registry = nullptr;
    PlayerId player;
};

TEST_F(WorldEvents, IgnoredKindsAnswerMinusOne) {
    for (int kind : {0, 2, 3, 6, 8, 9, 10, 16, 18})
        EXPECT_EQ(onWorldEvent(player, kind, nullptr), -1) << kind;
    timeOuts = 0;
    EXPECT_EQ(onWorldEvent(player, kEventTimeOut, nullptr), -1);
    EXPECT_EQ(timeOuts, 1);
    EXPECT_EQ(onWorldEvent(player, kEventRaceNews, nullptr), -1);  // no record
}

TEST_F(WorldEvents, PlacedOnTheRoadMovesAnUnloadedTruckToLaneZero) {
    AnmObject* o = truck();
    EXPECT_EQ(onWorldEvent(player, kEventPlacedOnRoad, nullptr), 0);
    const AnmObjRecord r = recordOf(*o);
    // The lane place is taken from the same function for the same player, so the test checks that
    // the event stores that place, not how it is worked out.
    const qvMatrix expected = playerLaneMatrix(player);
    EXPECT_FLOAT_EQ(r.matrix.row[3].x, expected.row[3].x);
    EXPECT_FLOAT_EQ(r.matrix.row[3].y, expected.row[3].y);
    EXPECT_EQ(r.roomName, "room_old");  // the room stays
}

TEST_F(WorldEvents, AMovedPlayersTruckGoesToItsRoadsRoomAndModule) {
    AnmObject* o = truck();
    EXPECT_EQ(onWorldEvent(player, kEventPlayerMoved, nullptr), 0);
    LocalRoadParameters road;
    // Also fills in road, whose room and module names are compared below. Here the room and the
    // module change along with the matrix, unlike when the player is only placed on the road.
    const qvMatrix m = playerStartMatrix(player, road, false);
    const AnmObjRecord r = recordOf(*o);
    EXPECT_EQ(r.roomName, road.roomName);
    EXPECT_FLOAT_EQ(r.matrix.row[3].x, m.row[3].x);
    EXPECT_STREQ(o->moduleName(), road.moduleName);
}

TEST_F(WorldEvents, APlayerWhoLeavesLosesItsObject) {
    truck();
    EXPECT_EQ(onWorldEvent(player, kEventPlayerLeaves, nullptr), -1);
    EXPECT_EQ(registry->getObject(kTruck), nullptr);
    // With the object already gone the same message is harmless and gives the same answer.
    EXPECT_EQ(onWorldEvent(player, kEventPlayerLeaves, nullptr), -1);
}

TEST_F(WorldEvents, ASavedGamesTruckIsBoundToItsPlayerAgain) {
    AnmObject* o = truck();
    const std::vector<uint8_t> before = o->data;
    EXPECT_EQ(onWorldEvent(player, kEventPlayerAnnounced, nullptr), 0);
    const AnmObjRecord r = recordOf(*o);
    EXPECT_TRUE(r.player == player);
    EXPECT_EQ(r.roomName, "room_old");
    EXPECT_TRUE(o->flags & AnmObject::kLoadOnRequest);  // not the local player's
    // The player is a computer trucker, so its truck must not become the local player's.
    EXPECT_EQ(localPlayerTruckId(), -1);
    // Another station's driver gets no truck here.
    playerRecord(player).flags |= kPlayerRemoteDriver;
    EXPECT_EQ(onWorldEvent(player, kEventPlayerAnnounced, nullptr), 0);
    // The id given by truck() is taken away again, although the event still answers 0.
    EXPECT_EQ(playerRecord(player).qvId, -1);
}

TEST_F(WorldEvents, LaneWishesReachALoadedDriver) {
    AnmObject* o = truck();
    auto* model = new _SecondCar(kTruck, scene.room, translationMatrix(0, 0, 1.2f), types.smallLorry);
    _Vehicle* v = new _Vehicle(&scene.world, model, 0, 0);
    model->vehicle = v;
    v->player = player;
    // Marks the object loaded by hand; this is how the lane events find their way from the
    // player's id to the driver's model.
    o->state = AnmObject::kLoaded;
    o->loaded = v;
    model->laneWidth = 1.0;  // the fixture road is 4 wide: two lanes of 1 in the half
    // Half the road is 2 wide and a lane 1, so the lanes are 0 and 1 and the outer one is 1. Its
    // target is counted in half lanes, 2 * 1 = 2.
    EXPECT_EQ(onWorldEvent(player, kEventOuterLane, nullptr), 0);
    EXPECT_EQ(model->preferredLane, 1);
    EXPECT_EQ(model->targetHalfLane, 2);
    EXPECT_TRUE(model->laneFlags & kLaneFixed);
    EXPECT_EQ(onWorldEvent(player, kEventInnerLane, nullptr), 0);
    EXPECT_EQ(model->preferredLane, 0);
    EXPECT_EQ(model->targetHalfLane, 0);
    // A free lane loses the fixed flag and gets some lane from 0 to 3. The test does not say
    // which, only that the target stays twice the lane.
    EXPECT_EQ(onWorldEvent(player, kEventFreeLane, nullptr), 0);
    EXPECT_FALSE(model->laneFlags & kLaneFixed);
    EXPECT_GE(model->preferredLane, 0);
    EXPECT_LT(model->preferredLane, 4);
    EXPECT_EQ(model->targetHalfLane, 2 * model->preferredLane);
    // Undoes the loading done by hand, so that the registry no longer points at the vehicle when
    // TearDown resets it.
    o->state = AnmObject::kHasData;
    o->loaded = nullptr;
}

TEST_F(WorldEvents, The501stTruckTakesTheFirstNumberAgainOrTheNextFree) {
    // The player drives the fixture car (variant 0 has a cluster).
    auto model = std::make_unique<VehicleModel>();
    // The player's truck names its model by VehicleId(0), so the entry has to be the first in the
    // table.
    model->index = VehicleId(0);
    model->techIndex = types.car;
    worldTables().vehicleModels.push_back(std::move(model));
    AI_Player& p = playerRecord(player);
    p.truck = std::make_unique<VehicleInstance>();
    p.truck->model = VehicleId(0);
    std::vector<int32_t> ids;
    for (int n = 0; n < kPlayerTruckIds; ++n) {
        playerRecord(player).setQvId(-1);  // a new truck each time
        ASSERT_EQ(onWorldEvent(player, kEventPlayerAnnounced, nullptr), 0);
        ids.push_back(playerRecord(player).qvId);
    }
    EXPECT_EQ(ids[0], 100000);
    EXPECT_EQ(ids[499], 100499);
    // Opens a single gap in the full block, so there is just one id the next truck can get.
    ASSERT_GE(registry->deleteObject(100003), 0);
    playerRecord(player).setQvId(-1);
    ASSERT_EQ(onWorldEvent(player, kEventPlayerAnnounced, nullptr), 0);
    // Number 0 again, taken: moved to the first free id after it.
    const int32_t id = playerRecord(player).qvId;
    // The 501st truck starts from number 0 again and finds 100000, 100001 and 100002 taken, which
    // brings it to 100003.
    EXPECT_EQ(id, 100003);
    const AnmObject* last = registry->getObject(id);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->moduleName(), "tb");
    EXPECT_TRUE(last->flags & AnmObject::kLoadOnRequest);
    const AnmObjRecord r = recordOf(*last);
    EXPECT_EQ(r.techIndex(), types.car);
    // The number stored is that of the id actually found, not the 0 the search began with.
    EXPECT_EQ(r.number, 3);
    EXPECT_TRUE(r.player == player);
    // The counter goes on from 1.
    ASSERT_GE(registry->deleteObject(100001), 0);
    playerRecord(player).setQvId(-1);
    ASSERT_EQ(onWorldEvent(player, kEventPlayerAnnounced, nullptr), 0);
    EXPECT_EQ(playerRecord(player).qvId, 100001);
}

// Players other stations give this one fill its numbers: one more is
// refused a truck here, and the game goes on.
TEST_F(WorldEvents, APlayerWithNoNumberLeftGetsNoTruck) {
    auto model = std::make_unique<VehicleModel>();
    model->index = VehicleId(0);
    model->techIndex = types.car;
    worldTables().vehicleModels.push_back(std::move(model));
    AI_Player& p = playerRecord(player);
    p.truck = std::make_unique<VehicleInstance>();
    p.truck->model = VehicleId(0);
    // Takes all 500 ids, so firstFreeInBlock answers -1.
    for (int n = 0; n < kPlayerTruckIds; ++n) registry->createObject(100000 + n, "tb");
    // Static because the warning hook's lambda captures nothing; it is cleared in case the test
    // runs more than once in a process.
    static std::string warned;
    warned.clear();
    net::setWarningHook([](const char* text, long) { warned += std::string(text) + "\n"; });
    EXPECT_EQ(onWorldEvent(player, kEventPlayerAnnounced, nullptr), 0);
    // Taken off before the checks, so that warnings from later tests do not end up in this string.
    net::setWarningHook(nullptr);
    EXPECT_EQ(playerRecord(player).qvId, -1);
    // The -1 for a full block must be caught before it is used as an id for a new object.
    EXPECT_EQ(registry->getObject(-1), nullptr);
    EXPECT_NE(warned.find("Not found free anm index"), std::string::npos) << warned;
}

TEST_F(WorldEvents, RaceNewsShowsTheLicencesOrTheLoadsFigures) {
    // News is shown only for the current player, so the link has to name this one first.
    aiLink.current = player;
    DeliveryReport news;
    news.licenceFlags = 1;
    news.bonusCount = 3;
    news.licences = 2;
    news.licenceTime = 45.9;
    EXPECT_EQ(onWorldEvent(player, kEventRaceNews, &news), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, kRaceNewsMessage);
    EXPECT_EQ(messages[0].a, 3);
    // The second figure packs two values: the licences plus 100 times the whole seconds. 45.9 s is
    // cut to 45, which gives 2 + 4500.
    EXPECT_EQ(messages[0].b, 2 + 4500);
    EXPECT_TRUE(raceDisplays.empty());

    // Without licence flags the load's figures are shown. Price and loss are cut toward zero,
    // 1234.7 to 1234 and -56.2 to -56, and the integrity 0.875 becomes 87 percent. The bonus count
    // is still 3 but is not sent.
    news.licenceFlags = 0;
    news.integrity = 0.875;
    news.price = 1234.7;
    news.loss = -56.2;
    EXPECT_EQ(onWorldEvent(player, kEventRaceNews, &news), 0);
    ASSERT_EQ(raceDisplays.size(), 1u);
    EXPECT_EQ(raceDisplays[0], std::make_pair(1234, -56));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].a, 0);
    EXPECT_EQ(messages[1].b, 87);
    // A racer's own race shows no load figures; an absurd figure is held
    // within an int.
    playerRecord(player).flags |= kPlayerRacing;
    EXPECT_EQ(onWorldEvent(player, kEventRaceNews, &news), 0);
    EXPECT_EQ(messages.size(), 2u);
    news.licenceFlags = 1;
    news.licenceTime = 1e300;
    EXPECT_EQ(onWorldEvent(player, kEventRaceNews, &news), 0);
    // 1e300 seconds times 100 is far beyond an int, and converting it directly would be undefined.
    // The figure stops at the largest int, and the 2 licences do not push it over.
    EXPECT_EQ(messages.back().b, std::numeric_limits<int>::max());
    // Another player's news, and any news in a network game, show nothing.
    const size_t shown = messages.size();
    aiLink.current = noPlayer();
    EXPECT_EQ(onWorldEvent(player, kEventRaceNews, &news), -1);
    aiLink.current = player;
    worldEventGame().networkGame = true;
    // A network game answers 0 and not the -1 of another player's news, so the number of messages
    // is what shows that nothing was displayed.
    EXPECT_EQ(onWorldEvent(player, kEventRaceNews, &news), 0);
    EXPECT_EQ(messages.size(), shown);
}

class PresentEvents : public WorldEvents {
protected:
    // Appends a present at (10, 20, 1) on the player's own road position. The list takes over the
    // record, so the tests keep only its id; an object of -1 means that none has been made yet.
    PresentId present(int32_t flags, int32_t object) {
        auto r = std::make_unique<PresentRecord>();
        r->flags = flags;
        r->object = object;
        r->position = dvector3{10, 20, 1};
        r->place = playerRecord(player).position;
        return presentList().append(std::move(r));
    }
};

TEST_F(PresentEvents, NewPresentsGetTheObjectOfTheirClass) {
    struct Case {
        int32_t flags;
        int vehicles, semitrailers;
    };
    // Fuel, containers and parked vehicles go to the vehicle maker, semitrailers and missions to
    // the semitrailer maker. The flag 0x100 belongs to neither, so nothing is made and the object
    // stays -1.
    for (const Case& c :
         {Case{kPresentClassFuel, 1, 0}, Case{kPresentClassContainer, 1, 0}, Case{kPresentClassParked, 1, 0},
          Case{kPresentClassSemitrailer, 0, 1}, Case{kPresentClassMission, 0, 1}, Case{0x100, 0, 0}}) {
        vehicleObjects.clear();
        semitrailerObjects.clear();
        nextObjectId = 231004;
        const PresentId p = present(c.flags, -1);
        EXPECT_EQ(onPresentEvent(p, kPresentEventPlaced), 0);
        EXPECT_EQ(static_cast<int>(vehicleObjects.size()), c.vehicles) << c.flags;
        EXPECT_EQ(static_cast<int>(semitrailerObjects.size()), c.semitrailers) << c.flags;
        EXPECT_EQ(presentRecord(p).object, c.vehicles + c.semitrailers ? 231004 : -1) << c.flags;
    }
    // The last case made nothing, so the list is empty and entry 0 below can only come from the
    // failed present.
    ASSERT_EQ(vehicleObjects.empty(), true);
    nextObjectId = 0;  // nothing made
    const PresentId failed = present(kPresentClassFuel, -1);
    EXPECT_EQ(onPresentEvent(failed, kPresentEventPlaced), 0);
    ASSERT_EQ(vehicleObjects.size(), 1u);
    EXPECT_FLOAT_EQ(vehicleObjects[0].at.x, 10);
    EXPECT_FLOAT_EQ(vehicleObjects[0].at.y, 20);
    // The maker was asked and answered 0; that must not be stored as though it were an object's
    // id.
    EXPECT_EQ(presentRecord(failed).object, -1);
    for (int kind : {0, 2, 3, 5}) EXPECT_EQ(onPresentEvent(failed, kind), -1) << kind;
}

TEST_F(PresentEvents, ASemitrailerTakenAsCargoIsNobodysAndStaysWhenRemoved) {
    // A semitrailer object bound to the player, shown by a present.
    registry->addClass(kAnmBlockSemitrailers);
    testkit::AnmObjRecordBytes bytes;
    bytes.model = types.car;
    // Bound to the player at first, so that the loss of the binding can be seen after the present
    // is placed.
    bytes.playerWord = storedPlayerWord(player);
    const std::vector<uint8_t> data = testkit::anmObjRecord(bytes);
    const int32_t trailer = 101002;
    registry->createObject(trailer, "tb");
    registry->setObjectData(trailer, "tb", 300, data.data());
    const PresentId p = present(kPresentClassSemitrailer, trailer);
    EXPECT_EQ(onPresentEvent(p, kPresentEventPlaced), 0);
    EXPECT_TRUE(semitrailerObjects.empty());  // the object exists
    EXPECT_TRUE(recordOf(*registry->getObject(trailer)).player == noPlayer());
    // The answer is -1 for this removal and for the parked one below, so only the registry shows
    // the difference: the semitrailer's object stays and the parked truck's is deleted.
    EXPECT_EQ(onPresentEvent(p, kPresentEventRemoved), -1);
    EXPECT_NE(registry->getObject(trailer), nullptr);

    // Any other present's object goes with it.
    truck();
    const PresentId parked = present(kPresentClassParked, kTruck);
    EXPECT_EQ(onPresentEvent(parked, kPresentEventRemoved), -1);
    EXPECT_EQ(registry->getObject(kTruck), nullptr);
}

}  // namespace world_events_test
