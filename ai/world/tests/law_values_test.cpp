// The law value of a cargo, the base of a bribe and the count of offences.
#include "ai/world/law_values.h"

#include <gtest/gtest.h>

#include <memory>

#include "ai/world/ai_cycle.h"
#include "ai/world/player_list.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"
#include "testkit/recording_game_link.h"
#include "testkit/temp_dir.h"

namespace {

// Goods of law values 1.0, 0.5 and 2.0; one model priced 40000.
class LawValuesTest : public ::testing::Test {
protected:
    // Entering the folder makes it the working directory, so aimsg.log, which the death test reads
    // back, is written there.
    LawValuesTest() : dir(testkit::TempDir::Enter::Yes) {}
    void SetUp() override {
        installGameLink(&link);
        resetAI();
        WorldTables& t = worldTables();
        for (double law : {1.0, 0.5, 2.0}) {
            t.merchandise.push_back(std::make_unique<MerchandiseRecord>());
            t.merchandise.back()->lawValue = law;
        }
        t.vehicleModels.push_back(std::make_unique<VehicleModel>());
        t.vehicleModels.back()->price = 40000.0;
    }
    void TearDown() override {
        resetAI();
        // SetUp appends to these tables and the tests count from index 0, so entries left here
        // would push those of a later fixture to higher numbers.
        worldTables().merchandise.clear();
        worldTables().vehicleModels.clear();
        // The link is a member and dies with the test, so the installed pointer must be taken back
        // first.
        installGameLink(nullptr);
    }
    static void load(VehicleInstance& vehicle, int merchandise, double quantity) {
        vehicle.cargo.emplace_back();
        vehicle.cargo.back().merchandise = MerchandiseId(merchandise);
        vehicle.cargo.back().quantity = quantity;
    }
    AI_Player& withTruck(const char* name) {
        AI_Player& p = addPlayer(name);
        p.truck = std::make_unique<VehicleInstance>();
        p.truck->model = VehicleId(0);
        return p;
    }
    testkit::TempDir dir;
    testkit::RecordingGameLink link;
};

TEST_F(LawValuesTest, TheCargoCountsItsGoodsNotTheirAmounts) {
    AI_Player& p = withTruck("p");
    // An empty truck is worth 0.0; having no vehicle at all is an internal error, as the death
    // test shows.
    EXPECT_EQ(cargoLawValue(p.selfId), 0.0);
    load(*p.truck, 0, 7.0);
    load(*p.truck, 1, 0.25);
    // Each unit of law value counts 15000 here: (1.0 + 0.5) * 15000 = 22500, with the quantities
    // 7.0 and 0.25 playing no part.
    EXPECT_EQ(cargoLawValue(p.selfId), 22500.0);
    // An entry without goods adds nothing.
    p.truck->cargo.emplace_back();
    EXPECT_EQ(cargoLawValue(p.selfId), 22500.0);

    // A semitrailer carries instead of the truck.
    p.semitrailer = std::make_unique<VehicleInstance>();
    p.semitrailer->model = VehicleId(0);
    load(*p.semitrailer, 2, 1.0);
    // 2.0 * 15000 = 30000; the truck's 22500 is still aboard but left out.
    EXPECT_EQ(cargoLawValue(p.selfId), 30000.0);
}

TEST_F(LawValuesTest, OffencesAndTheBribeBase) {
    AI_Player& p = withTruck("p");
    load(*p.truck, 1, 3.0);
    ViolationRecord& v = p.violations;
    EXPECT_EQ(countViolations(v), 0);
    // 0.5 * 15000 = 7500 for the cargo alone, though no offence is recorded yet.
    EXPECT_EQ(bribeBase(p.selfId), 7500.0);

    // Only a stolen vehicle: one offence, and the vehicle's value counts.
    v.stolenVehicle = 1;
    EXPECT_EQ(countViolations(v), 1);
    EXPECT_EQ(bribeBase(p.selfId), 7500.0 + 40000.0);

    v.stolenVehicle = 0;
    v.illegalCargo = 1;
    v.accident.amount = 100.0;
    v.speeding = 20.0;
    v.redLight = 3.0;
    v.bribery = 0.5;
    // The racketeers' claims are no offence against the law.
    v.racketeerMark = 1;
    v.racketeerClaim.amount = 1000.0;
    // Illegal cargo, accident, speeding, red light and bribery count one each, whatever their
    // amounts.
    EXPECT_EQ(countViolations(v), 5);
    // 100 + 20 + 3 + 0.5 = 123.5 comes on top of the cargo. The illegal cargo mark adds no amount,
    // and the vehicle's 40000 is gone with the stolen mark.
    EXPECT_EQ(bribeBase(p.selfId), 7500.0 + 123.5);
    v.stolenVehicle = 1;
    EXPECT_EQ(countViolations(v), 6);
}

using LawValuesDeathTest = LawValuesTest;

TEST_F(LawValuesDeathTest, APlayerWithoutAVehicleIsAnInternalError) {
    AI_Player& p = addPlayer("walker");
    // The call runs in a child process that ends, so its report can be read back only from the log
    // on disk.
    EXPECT_EXIT(cargoLawValue(p.selfId), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 9012"), std::string::npos);
}

}  // namespace
