// Reading "game.cnf" and checking the vehicles for sale against the slots.
#include "ai/world/game_config.h"

#include <gtest/gtest.h>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/simulation_state.h"
#include "ai/world/tests/data_files_fixture.h"
#include "ai/world/world_registries.h"
#include "scheme/scheme_pair.h"

namespace {

using namespace testkit;

// Puts a text in place as ENV/game.cnf, runs loadGameConfig over it as a step and checks where the
// values land: the simulation state, the kept configuration, the start state and the cycle times.
// read() resets these shared places before it loads, so what a text leaves out shows as a default.
// Where a test wants to see what a second load keeps, it writes the file itself and skips that
// reset. The last test goes one step further and holds the loaded counts against the slots of
// parkings it adds by hand.
class GameConfigTest : public DataFilesTest {
protected:
    void SetUp() override {
        DataFilesTest::SetUp();
        load(RoadNetworkBuilder::chain(3, 10.0));
    }
    void TearDown() override {
        // The kept configuration is shared between tests, so it is put back here; a model or kind
        // left over would pass for a default in the next test.
        keptConfiguration() = KeptConfiguration();
        DataFilesTest::TearDown();
    }
    // A new game's defaults, then the file.
    void read(const std::string& text) {
        // Both resets are needed to judge a text alone, since an absent value is left as it
        // stands: PlayerTypes below loads a model without a kind and finds the old kind 7 again.
        resetAI();
        keptConfiguration() = KeptConfiguration();
        dir.write("ENV/game.cnf", text);
        runs(loadGameConfig);
    }
    SimulationState& state() { return simulationState(); }
    // Fuel, containers, semitrailers, missions, parkings.
    std::array<int32_t, 5> presentTargets() {
        const SimulationState& s = state();
        return {s.fuelPresentTarget, s.containerPresentTarget, s.semitrailerPresentTarget,
                s.missionPresentTarget, s.parkingPresentTarget};
    }
};

TEST_F(GameConfigTest, EntriesAndTheirValues) {
    read("()");
    // The array is indexed by the kKind constants. PlayerTypes relies on these defaults too: its
    // file has no mafia entry and the count stays 3.
    EXPECT_EQ(state().playerCounts, (std::array<int32_t, 12>{0, 1, 8, 0, 0, 3, 3, 0, 50, 150, 0, 0}));
    EXPECT_EQ(presentTargets(), (std::array<int32_t, 5>{2, 5, 5, 5, 5}));
    EXPECT_EQ(keptConfiguration().liveTruckModel, "RenaultL");
    EXPECT_EQ(keptConfiguration().startPosition, dvector3(-2250, 0, 0));
    EXPECT_EQ(aiStartState().gameMode, 0);

    // Of two entries with one key the later wins, so forhire ends at 6. Letter case does not
    // matter, a key may be a string, fractions are cut toward zero (2.9 gives 2, -1.5 gives -1),
    // and the unknown key and the bare 17 are passed over without a fault.
    read(
        "((FORSALE 3) (\"forsale_used\" 7) (forsale_used 2.9) (forsale_stolen -1.5) (forhire 4) (forhire 6)"
        " (Fuel 1) (containers 2) (semitrailers 3) (missions 4) (parkings 9) (unknown 1) 17)");
    EXPECT_EQ(state().newCarsForSale, 3);
    EXPECT_EQ(state().usedCarsForSale, 2);
    EXPECT_EQ(state().stolenCarsForSale, -1);
    EXPECT_EQ(keptConfiguration().carsForHire, 6);
    EXPECT_EQ(presentTargets(), (std::array<int32_t, 5>{1, 2, 3, 4, 9}));
    // The sale categories want what the file offers.
    EXPECT_EQ(state().saleCategories[kSaleNew].wanted, 3);
    EXPECT_EQ(state().saleCategories[kSaleUsed].wanted, 2);
    // A negative count is not raised to zero but handed on as it is.
    EXPECT_EQ(state().saleCategories[kSaleStolen].wanted, -1);

    read("((startposition 10 -20.5 3)) (forsale 9)");
    EXPECT_EQ(keptConfiguration().startPosition, dvector3(10, -20.5, 3));
    // The start position is copied to the live player's place as well, so the cycle has a position
    // before any vehicle reports one.
    EXPECT_EQ(cycleTimes().livePlayer, dvector3(10, -20.5, 3));
    // A second datum is never read.
    EXPECT_EQ(state().newCarsForSale, 0);
}

TEST_F(GameConfigTest, Scenarios) {
    // Letter case is ignored. The row "free" follows "TRIAL", so its 0 also shows that the mode
    // went back from 2.
    const std::pair<const char*, int> cases[] = {{"Races", 1}, {"TRIAL", 2}, {"free", 0}, {"races", 1}};
    for (const auto& [name, mode] : cases) {
        read(std::string("((scenario ") + name + "))");
        EXPECT_EQ(aiStartState().gameMode, mode) << name;
    }
    // A later scenario starts again from the regular game.
    read("((scenario races) (scenario other))");
    // An unknown name is no fault: it leaves mode 0, not the 1 that the entry before it had set.
    EXPECT_EQ(aiStartState().gameMode, 0);
}

TEST_F(GameConfigTest, PlayerTypes) {
    // The last two elements must be passed over: a bare symbol where a list is expected, and a
    // list headed by an unknown kind.
    read(dataFileText({configPlayerTypes({
        livePlayerType(2, std::string("ScaniaR"), 4),
        describedPlayerType("AITRUCK", 5, {playerDescription("sample_lorry", 2, 1, 2, 3)}),
        describedPlayerType("police", 0, {}),
        countedPlayerType("ghost", 49.9995),
        countedPlayerType("dealer", 49.9),
        schemeSymbol("stray"),
        schemeList({schemeSymbol("martian"), schemeNumber(9L)}),
    })}));
    EXPECT_EQ(state().playerCounts[kKindLive], 2);
    EXPECT_EQ(keptConfiguration().liveTruckModel, "ScaniaR");
    EXPECT_EQ(keptConfiguration().liveTruckKind, 4);
    EXPECT_EQ(state().playerCounts[kKindAI], 5);
    const SchemeRef& descriptions = state().playerDescriptions[kKindAI];
    // One description gives a list of one pair. The cast in the next check relies on this type, so
    // it has to stay an ASSERT.
    ASSERT_EQ(descriptions.type(), kTypePair);
    EXPECT_TRUE(static_cast<const SchemePair*>(descriptions.object())->cdr().isNull());
    EXPECT_EQ(state().playerCounts[kKindPolice], 0);
    EXPECT_TRUE(state().playerDescriptions[kKindPolice].isNull());
    EXPECT_EQ(state().playerCounts[kKindMafia], 3);
    // A count just below a whole number is lifted to it before the cut: 49.9995 becomes 50, while
    // 49.9 stays 49. The forsale entries have no such case here.
    EXPECT_EQ(state().playerCounts[kKindGhost], 50);
    EXPECT_EQ(state().playerCounts[kKindDealer], 49);

    // A model without a kind keeps the kind; a long model name is cut.
    keptConfiguration().liveTruckKind = 7;
    // Written directly and not through read(), whose reset would wipe the 7 set just above.
    dir.write("ENV/game.cnf", "((playertypes (live 1 \"" + std::string(200, 'M') + "\") (mafia 2)))");
    runs(loadGameConfig);
    EXPECT_EQ(keptConfiguration().liveTruckKind, 7);
    EXPECT_EQ(keptConfiguration().liveTruckModel, std::string(127, 'M'));
    EXPECT_EQ(state().playerCounts[kKindMafia], 2);
    // A count without descriptions leaves a null reference, the same as the empty list given for
    // police.
    EXPECT_TRUE(state().playerDescriptions[kKindMafia].isNull());
}

TEST_F(GameConfigTest, FaultsNameTheFileTheEntryAndTheElement) {
    // Code 0 goes with an element that is absent and so read as null, code 2 with a value of the
    // wrong type. The text leads from the file through the entry to the element, with one more
    // step inside playertypes.
    const FaultCase cases[] = {
        {"((forsale))", 0, 1, "NULL dereference", "game.cnf, (forsale), element N"},
        {"((startposition 1 2))", 0, 1, "NULL dereference", "game.cnf, (startposition), element Z"},
        {"((forhire \"3\"))", 2, 1, "Illegal Reference Conversion String to Number",
         "game.cnf, (forhire), element N"},
        {"((scenario \"races\"))", 2, 1, "Illegal Reference Conversion String to Identifier",
         "game.cnf, (scenario), element NAME"},
        {"((playertypes (live)))", 0, 1, "NULL dereference", "game.cnf, (playertypes), (live), element N"},
        {"((playertypes (live 1 RenaultL)))", 2, 1, "Illegal Reference Conversion Identifier to String",
         "element MODEL"},
        {"((playertypes (police 1 police)))", 2, 1, "Illegal Reference Conversion Identifier to Pair",
         "element DESCRIPTIONS"},
        {"((playertypes (ghost many)))", 2, 1, "Illegal Reference Conversion Identifier to Number",
         "element X"},
        {"17", 2, 1, "Illegal Reference Conversion Number to Pair", "game.cnf, the whole file"},
    };
    expectFaults(
        cases,
        [&](const std::string& text) {
            resetAI();
            dir.write("ENV/game.cnf", text);
        },
        loadGameConfig);
    platform::removeFile("ENV/game.cnf");
    // A file that cannot be opened is graded apart from a malformed one: severity 100 instead of
    // 1, and the text is the full path with no entry.
    const DataFault missing = faultOf(loadGameConfig);
    EXPECT_EQ(missing.code, 23);
    EXPECT_EQ(missing.severity, 100);
    EXPECT_EQ(missing.message, "Cannot open");
    EXPECT_EQ(missing.text1, aiDataFolder() + "game.cnf");
}

TEST_F(GameConfigTest, CarsForSaleAndHireMustFitTheParkingSlots) {
    // These are 4 + 2 + 1 + 3 = 10 vehicles, against 6 + 3 = 9 slots in the two parkings below.
    read(dataFileText({configCount("forsale", 4), configCount("forsale_used", 2),
                       configCount("forsale_stolen", 1), configCount("forhire", 3)}));
    for (size_t slots : {6u, 3u}) {
        worldTables().parkings.push_back(std::make_unique<AI_Parking>());
        worldTables().parkings.back()->slots.resize(slots);
    }
    const DataFault fault = faultOf(checkCarsForSaleAndHire);
    EXPECT_EQ(fault.message, "Too many cars for sale and for hire");
    EXPECT_EQ(fault.severity, 1);
    // The total is stored even though the check raised a fault.
    EXPECT_EQ(state().parkingPlaceTotal, 9);
    // Exactly as many slots as vehicles will do.
    worldTables().parkings.back()->slots.resize(4);
    runs(checkCarsForSaleAndHire);
    // The second parking went from 3 to 4 slots. A total of 10, not 19, shows that each check
    // counts afresh.
    EXPECT_EQ(state().parkingPlaceTotal, 10);
}

}  // namespace
