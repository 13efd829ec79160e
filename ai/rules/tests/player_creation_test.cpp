// Making players of each kind: identities, vehicles by kind and counter,
// race tractors and the per-kind counts.
#include "ai/rules/player_creation.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/players_fixture.h"
#include "ai/world/position_search.h"
#include "ai/world/vehicle_records.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_string.h"

namespace {

using PlayerCreationTest = PlayersWorldTest;

TEST_F(PlayerCreationTest, TheFirstLeastUsedIdentityOfTheRoleIsTaken) {
    auto& ids = worldTables().identities;
    // Identity 0 now has two uses while 1 and 2 have none, so 1 is the first of the least used.
    ids[0]->useCounts[0] = 2;
    AI_Player& trucker = createNewPlayer(kKindAI, 0, VehicleId());
    EXPECT_EQ(trucker.imageIndex, 1);
    EXPECT_EQ(trucker.driverName, "person 1");
    EXPECT_EQ(ids[1]->useCounts[0], 1);
    // Traffic counts in the second counter, where all are unused.
    EXPECT_EQ(createNewPlayer(kKindDumb, 0, VehicleId()).imageIndex, 0);
    // Police and racketeers take their own roles.
    auto& car = *worldTables().vehicleModels[size_t(kCar.value)];
    // Without a given vehicle a police player needs a model of its own kind, and the fixture has
    // none, so the car is turned into one. The same is done for the racketeer below.
    car.playerKind = kKindPolice;
    EXPECT_EQ(createNewPlayer(kKindPolice, 0, VehicleId()).imageIndex, 3);
    // No identity of the role: a warning, and none.
    ids.pop_back();
    // The identity just removed was the last one, the only racketeer. The player is still made,
    // with -1 as its identity.
    car.playerKind = kKindMafia;
    EXPECT_EQ(createNewPlayer(kKindMafia, 0, VehicleId()).imageIndex, -1);
    EXPECT_NE(dir.read("aimsg.log").find("No identity found"), std::string::npos);
}

// The counter picks from the truckers' pool, which holds the lorry and then the tractor. A tractor
// is given its trailer at once, a lorry gets none.
TEST_F(PlayerCreationTest, TruckersTakeTheirModelsInTurnAndTractorsInTheRaceModes) {
    AI_Player& first = createNewPlayer(kKindAI, 0, VehicleId());
    EXPECT_EQ(first.truck->model, kLorry);
    EXPECT_FALSE(first.semitrailer);
    EXPECT_EQ(first.money, simulationState().startMoney);
    AI_Player& second = createNewPlayer(kKindAI, 0, VehicleId());
    EXPECT_EQ(second.truck->model, kTractor);
    ASSERT_TRUE(second.semitrailer);
    EXPECT_EQ(second.semitrailer->model, kTrailer);
    EXPECT_EQ(simulationState().modelCounters[kKindAI], 2);

    // In a race mode the lorry is refused and the counter moves past it.
    aiStartState().gameMode = 1;
    // The counter stands at 2, which comes round to the lorry again. The race mode refuses it, the
    // counter goes to 3 and gives the tractor, and it is left at 4.
    EXPECT_EQ(createNewPlayer(kKindAI, 0, VehicleId()).truck->model, kTractor);
    EXPECT_EQ(simulationState().modelCounters[kKindAI], 4);
    EXPECT_EQ(second.kind, kKindAI);
    EXPECT_EQ(second.name().rfind("$$$_AI_", 0), 0u);
}

// A vehicle given by the caller is used as it is and leaves the counter at 0, so it does not shift
// the turn of the models. A dealer starts with no money, unlike a trucker.
TEST_F(PlayerCreationTest, TrafficAndDealersKeepAGivenVehicle) {
    SimulationState& s = simulationState();
    AI_Player& dealer = createNewPlayer(kKindDealer, 0, kTractor);
    EXPECT_EQ(dealer.truck->model, kTractor);
    EXPECT_EQ(s.modelCounters[kKindDealer], 0);
    EXPECT_EQ(dealer.money, 0.0);
    EXPECT_EQ(createNewPlayer(kKindDumb, 0, VehicleId()).truck->model, kCar);
    EXPECT_EQ(createNewPlayer(kKindDumb, 0, VehicleId()).truck->model, kLorry);
    EXPECT_EQ(s.modelCounters[kKindDumb], 2);
    // A dealer's pool with only traffic cars is refused until the top
    // rating lets dealers take them.
    s.topRatingReached = true;
    EXPECT_EQ(createNewPlayer(kKindDealer, 0, VehicleId()).truck->model, kCar);
}

// Two models are made police models. The counter goes from 0 to 1 with the car and back to 0 with
// the trailer, whereas the truckers' counter runs on past the size of its pool.
TEST_F(PlayerCreationTest, PoliceSearchTheWholeTableFromTheirCounter) {
    auto& models = worldTables().vehicleModels;
    models[size_t(kCar.value)]->playerKind = kKindPolice;
    models[size_t(kTrailer.value)]->playerKind = kKindPolice;
    SimulationState& s = simulationState();
    EXPECT_EQ(createNewPlayer(kKindPolice, 0, VehicleId()).truck->model, kCar);
    EXPECT_EQ(s.modelCounters[kKindPolice], 1);
    EXPECT_EQ(createNewPlayer(kKindPolice, 0, VehicleId()).truck->model, kTrailer);
    EXPECT_EQ(s.modelCounters[kKindPolice], 0);
}

// (MODEL KIND X Y Z) with the model given as `model`.
SchemeRef description(const SchemeRef& model, int kind, int x) {
    SchemeKernel& k = schemeKernel();
    // makePair puts an item in front of a list, so the list is built from its end: Z, Y, X, kind
    // and last the model. Y and Z are 0 here.
    SchemeRef list = makePair(k, makeIntegerNumber(0, 0), SchemeRef());
    list = makePair(k, makeIntegerNumber(0, 0), list);
    list = makePair(k, makeIntegerNumber(0, x), list);
    list = makePair(k, makeIntegerNumber(0, kind), list);
    return makePair(k, model, list);
}

TEST_F(PlayerCreationTest, ADescribedPlayerTakesItsModelAndTheRoadNearestItsPoint) {
    worldTables().vehicleModels[size_t(kLorry.value)]->techName = "lorry";
    // The 2 in the description is matched with this number of the model and is not the kind of the
    // player. That comes from the first argument, so a police player can get a lorry.
    worldTables().vehicleModels[size_t(kLorry.value)]->kindNumber = 2;
    AI_Player& police = createNewPlayer(kKindPolice, description(makeString("lorry"), 2, 210));
    EXPECT_EQ(police.kind, kKindPolice);
    EXPECT_EQ(police.truck->model, kLorry);
    EXPECT_EQ(police.money, simulationState().startMoney);
    EXPECT_EQ(police.name().rfind("$$$_POLICE_", 0), 0u);
    // The point lies at x = 210, and the expected place is found with the same road search that
    // the other rules use.
    EXPECT_TRUE(police.position.samePlace(getPositionId(dvector3(210, 0, 0))));
    EXPECT_EQ(police.imageIndex, 3);
}

using PlayerCreationDeathTest = PlayerCreationTest;

TEST_F(PlayerCreationDeathTest, ADescriptionOfTheWrongTypeIsTheInterpretersError) {
    // A number stands where the model's name should be.
    EXPECT_EXIT(createNewPlayer(kKindAI, description(makeIntegerNumber(0, 5), 2, 0)),
                ::testing::ExitedWithCode(1), "");
    // The log was written by the child process that ended. It is a file in the test's directory,
    // so it can still be read here.
    EXPECT_NE(dir.read("aimsg.log").find("String"), std::string::npos);
}

// No model of the fixture is a police model, and the message names the kind that was looked for. A
// kind whose pool is empty ends the program with the same exit code.
TEST_F(PlayerCreationDeathTest, AKindWithoutAModelIsAVehicleNotFound) {
    EXPECT_EXIT(createNewPlayer(kKindPolice, 0, VehicleId()), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Vehicle not found POLICE"), std::string::npos);
    simulationState().vehiclePools[kKindGhost].clear();
    EXPECT_EXIT(createNewPlayer(kKindGhost, 0, VehicleId()), ::testing::ExitedWithCode(1), "");
}

// The fixture has one race tractor. Once a racer has it, the model no longer counts as available
// and a second racer ends the program, until the availability is reset.
TEST_F(PlayerCreationDeathTest, RaceTractorsNeverShareAModel) {
    aiStartState().gameMode = 1;
    SubtractiveRandom random(7);
    AI_Player& racer = createNewRandomTractorForRaces(kKindAI, 0, random);
    EXPECT_EQ(racer.truck->model, kTractor);
    EXPECT_EQ(racer.semitrailer->model, kTrailer);
    EXPECT_FALSE(isRaceTractorModel(kTractor));
    EXPECT_EXIT(createNewRandomTractorForRaces(kKindAI, 0, random), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 54234"), std::string::npos);
    resetRaceTractorAvailability();
    EXPECT_TRUE(isRaceTractorModel(kTractor));
    aiStartState().gameMode = 0;
    // The tractor is available again at this point, so it is the game mode 0 that makes this call
    // fail.
    EXPECT_EXIT(createNewRandomTractorForRaces(kKindAI, 0, random), ::testing::ExitedWithCode(1), "");
}

// Making a player does not count it: countNewPlayer has to be called as well, and it hands back
// the id it was given.
TEST_F(PlayerCreationTest, CountsFollowTheKindsAndTheTruckModels) {
    auto uses = [](VehicleId model) { return worldTables().vehicleModels[size_t(model.value)]->useCount; };
    AI_Player& a = createNewPlayer(kKindAI, 0, VehicleId());
    ASSERT_EQ(a.truck->model, kLorry);
    EXPECT_EQ(countNewPlayer(a.selfId), a.selfId);
    AI_Player& traffic = createNewPlayer(kKindDumb, 0, VehicleId());
    ASSERT_EQ(traffic.truck->model, kCar);
    countNewPlayer(traffic.selfId);
    // A player without a truck is counted by its kind alone.
    AI_Player& walker = createNewPlayer(kKindDumb, 0, VehicleId());
    // This player's turn in the traffic pool gave it the lorry. With the truck gone before the
    // count, the lorry keeps the single use of the trucker, while the traffic count still rises to
    // 2.
    walker.truck.reset();
    countNewPlayer(walker.selfId);
    EXPECT_EQ(createdPlayers(kKindAI), 1);
    EXPECT_EQ(createdPlayers(kKindDumb), 2);
    EXPECT_EQ(uses(kLorry), 1);
    EXPECT_EQ(uses(kCar), 1);
    // Uncounting lowers the count of the kind and of the truck's model together.
    uncountPlayer(a.selfId);
    EXPECT_EQ(createdPlayers(kKindAI), 0);
    EXPECT_EQ(uses(kLorry), 0);
    // A new game starts every count from nothing.
    resetWorldState();
    // The car still had one use from the traffic player, which was never uncounted. The reset
    // clears the counts but keeps the model table itself.
    EXPECT_EQ(uses(kCar), 0);
}

}  // namespace
