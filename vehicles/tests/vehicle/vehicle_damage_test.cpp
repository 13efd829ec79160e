// The damage table, the weights, the total and the state block.
#include "vehicles/vehicle/vehicle_damage.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/name_table.h"
#include "render/group_nodes.h"

namespace {

// Checks how damage values become switch positions on a vehicle's model, how zone and system
// damage are weighted into one total, what a fresh state block holds and how the extinguisher
// counts charges. The fixture registers two switch nodes by name before it builds the table,
// because the entries take their node pointers from the name table; a zone whose name is not
// registered gets a null node. The weight, state and tech system tests work on plain arrays and
// need no fixture.
class DamageTable : public testing::Test {
protected:
    void SetUp() override {
        NameTable::clear();
        fc.setListCount(4);
        bl.setListCount(4);
        NameTable::define("DamageFCKey", &fc);
        NameTable::define("DamageBLKey", &bl);
        makeDamageTable(&table, &count);
    }
    // The table is an array the caller owns, hence delete[]. The names go too, because they point
    // at fc and bl, which die with the fixture.
    void TearDown() override {
        delete[] table;
        NameTable::clear();
    }
    qvCaseNode fc{"DamageFCKey"};
    qvCaseNode bl{"DamageBLKey"};
    DamageEntry* table = nullptr;
    int count = 0;
};

TEST_F(DamageTable, ZonesTheirNodesMaximaAndFactors) {
    ASSERT_EQ(count, 9);
    const int maxima[9] = {4, 3, 3, 3, 1, 1, 3, 3, 1};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(table[i].maxIndex, maxima[i]) << i;
        EXPECT_FLOAT_EQ(table[i].factor, i == 1 ? 0.05f : 0.1f) << i;
        EXPECT_EQ(table[i].index, 0);
    }
    EXPECT_EQ(table[1].node, &fc);
    EXPECT_EQ(table[7].node, &bl);
    EXPECT_EQ(table[0].node, nullptr);
}

TEST_F(DamageTable, FrontCentreAtItsMaximumShowsTheWreck) {
    // The index is the value times the maximum, cut to a whole number: 0.5 * 3 = 1.5 gives 1. At
    // 1.0 the entry's index is 3 while the node is put on 2, so the two differ at the maximum.
    table[1].setValue(0.5f);
    EXPECT_EQ(table[1].index, 1);
    applyDamageTable(table, count);
    EXPECT_EQ(fc.index, 1);
    table[1].setValue(1.0f);
    EXPECT_EQ(table[1].index, 3);
    applyDamageTable(table, count);
    EXPECT_EQ(fc.index, 2);
    applyDamageTable(nullptr, 9);  // nothing to show
}

TEST_F(DamageTable, NegativeZonesRestoreAndShowTheirMagnitude) {
    // Cutting goes towards zero for negative values as well: -0.7 * 3 = -2.1 gives -2, and the
    // node shows position 2.
    setDeformation(table[7], -0.7f);
    EXPECT_FLOAT_EQ(table[7].value, -0.7f);
    EXPECT_EQ(table[7].index, -2);
    applyDamageTable(table, count);
    EXPECT_EQ(bl.index, 2);
    // Values outside -1..1 are dropped and the old one stays. NaN fails every ordered comparison,
    // so a range test has to be written so that it rejects NaN too.
    for (float bad : {1.5f, -1.01f, std::nanf("")}) {
        setDeformation(table[7], bad);
        EXPECT_FLOAT_EQ(table[7].value, -0.7f);
    }
}

TEST(DamageWeights, SumToOneOverTheWheelsThatExist) {
    struct Case {
        int wheels;
        float sum;
    };
    // Slot 36 keeps the undivided sum and slots 0 to 35 hold shares of it. Four wheels fewer take
    // 43 - 31 = 12 off the sum, and the slots of missing wheels are 0, so the shares still add up
    // to 1.
    for (const Case& c : {Case{8, 43}, Case{4, 31}}) {
        float w[kDamageWeightCount];
        setDamageWeights(w, c.wheels);
        EXPECT_FLOAT_EQ(w[36], c.sum);
        EXPECT_FLOAT_EQ(w[1], 2 / c.sum);
        float total = 0;
        for (int i = 0; i < 36; ++i) total += w[i];
        EXPECT_NEAR(total, 1, 1e-5);
        EXPECT_FLOAT_EQ(w[9 + 3 + 3], c.wheels > 3 ? 2 / c.sum : 0);  // rim of wheel 3
        EXPECT_FLOAT_EQ(w[9 + 3 + 7], c.wheels > 7 ? 2 / c.sum : 0);  // rim of wheel 7
    }
}

TEST(DamageWeights, SumTakesMagnitudesOfZonesAndModelValues) {
    float w[kDamageWeightCount];
    setDamageWeights(w, 4);
    float state[kVehicleStateWords] = {};
    EXPECT_FLOAT_EQ(damageSum(w, state), 0);
    // The zone adds 1 * 2/31 and the engine 0.5 * 5/31, together 4.5/31 or about 0.145.
    state[1] = -1;                // zone FC, negative after a move
    state[kStateCarWord] = 0.5f;  // engine
    state[9] = 1;                 // own systems do not count
    state[kStateExtraWord] = 1;
    EXPECT_FLOAT_EQ(damageSum(w, state), (2 + 2.5f) / 31);
}

TEST(StateBlock, NewVehicleState) {
    float state[kVehicleStateWords];
    // Filled with a value the reset does not write, so that a word it skips shows up.
    for (float& s : state) s = -7;
    EXPECT_EQ(_Vehicle_reset_state(state), 49);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(state[i], 0);
    for (int i = 9; i < 14; ++i) EXPECT_EQ(state[i], 1.0f);
    float car[kCarStateSize];
    _Car_V_reset_state(car);
    for (int j = 0; j < kCarStateSize; ++j) EXPECT_EQ(state[14 + j], car[j]);
}

TEST(OwnTechSystems, ExtinguisherHoldsFourChargesAtLevelOne) {
    TechSystem systems[kVehicleOwnTechSystems];
    setupOwnTechSystems(systems);
    TechSystem& ext = systems[kExtinguisherSystem];
    EXPECT_EQ(ext.levelCount, 2);
    EXPECT_FLOAT_EQ(ext.value(), 0);
    // Level 0 is worth nothing. Level 1 in full state is worth 4, and wear(1.0f) takes off one
    // whole charge, not the whole state.
    ext.level = 1;
    EXPECT_FLOAT_EQ(ext.value(), 4);
    ext.wear(1.0f);
    EXPECT_FLOAT_EQ(ext.value(), 3);
    EXPECT_FLOAT_EQ(systems[2].value(), 1);
    systems[2].level = 1;
    EXPECT_FLOAT_EQ(systems[2].value(), 0.2f);
}

}  // namespace
