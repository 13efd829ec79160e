// Damage entries: the bounds of index and value, impacts, and repairs and
// damage moved against a budget.
#include "moving/damage_entry.h"

#include <gtest/gtest.h>

#include "moving/tests/moving_test_support.h"

namespace {

// The index is the value's share of maxIndex, cut toward zero: 4 * 0.5 gives 2 and 4 * 0.1 gives
// 0.
DamageEntry entry(float value, int maxIndex = 4, float factor = 0.05f) {
    DamageEntry e;
    e.maxIndex = maxIndex;
    e.factor = factor;
    e.value = value;
    e.index = static_cast<int>(static_cast<float>(maxIndex) * value);
    return e;
}

// Input out of range is refused, not clamped, and both fields stay as they were. Taken input
// updates the other field too: index 2 of 4 sets the value to 0.5, and value 0.74 gives 2.96, so
// index 2.
TEST(DamageEntryTest, IndexAndValueOutsideTheirRangesChangeNothing) {
    struct Case {
        int index;
        bool taken;
        float value;
    } cases[] = {{-1, false, 0.5f}, {0, true, 0}, {2, true, 0.5f}, {4, true, 1}, {5, false, 0.5f}};
    for (const Case& c : cases) {
        DamageEntry e = entry(0.5f);
        e.setIndex(c.index);
        EXPECT_EQ(e.index, c.taken ? c.index : 2) << c.index;
        EXPECT_FLOAT_EQ(e.value, c.value) << c.index;
    }
    struct ValueCase {
        float x;
        bool taken;
        int index;
    } values[] = {{-0.1f, false, 2}, {0, true, 0}, {0.74f, true, 2}, {1, true, 4}, {1.0001f, false, 2}};
    for (const ValueCase& c : values) {
        DamageEntry e = entry(0.5f);
        e.setValue(c.x);
        EXPECT_FLOAT_EQ(e.value, c.taken ? c.x : 0.5f) << c.x;
        EXPECT_EQ(e.index, c.index) << c.x;
    }
}

TEST(DamageEntryTest, ImpactsStopAtOneButNotBelowZero) {
    DamageEntry e = entry(0.5f);
    // The impact is scaled by the factor: 5 * 0.05 adds 0.25.
    EXPECT_EQ(e.addImpact(5), 3);  // 0.75
    EXPECT_FLOAT_EQ(e.value, 0.75f);
    EXPECT_EQ(e.addImpact(100), 4);
    EXPECT_FLOAT_EQ(e.value, 1);
    DamageEntry low = entry(0.1f);
    low.addImpact(-40);
    // 0.1 - 40 * 0.05 = -1.9: a negative impact has no lower bound here, unlike the cap at 1.
    EXPECT_FLOAT_EQ(low.value, -1.9f);
}

// The price is the cost of a whole 1.0 of value, so an amount of 10 at 100 moves the value by 0.1.
// Positive amounts go toward 0, negative ones away from it up to 1 or -1, and what isn't needed
// stays in the amount: clearing 0.5 costs 50 of 60 and leaves 10. The result is 0 when 0 or an end
// is reached or nothing was to be spent, but 1 for a free repair.
TEST(DamageEntryTest, RepairsAndDamageSpendTheBudget) {
    struct Case {
        float value, amount, price;
        int result;
        float valueAfter, amountAfter;
        int indexAfter;
    } cases[] = {
        {0.5f, 10, 100, 1, 0.4f, 0, 1},     // part of the way back
        {0.5f, 60, 100, 0, 0, 10, 0},       // cleared, the rest stays
        {0.5f, 0, 100, 0, 0.5f, 0, 2},      // nothing to spend
        {0.5f, 10, 0, 1, 0, 10, 0},         // free: cleared at once
        {0, -10, 100, 1, -0.1f, 0, 0},      // 0 counts as the negative side
        {-0.5f, -80, 100, 0, -1, -30, 4},   // the end: maxIndex, not -maxIndex
        {0.5f, -20, 100, 1, 0.7f, 0, 2},    // further on the positive side
        {0.9f, -20, 100, 0, 1, -10, 4},     // the positive end
        {-0.5f, 20, 100, 1, -0.3f, 0, -1},  // a repair from the negative side
    };
    for (const Case& c : cases) {
        DamageEntry e = entry(c.value);
        float amount = c.amount;
        EXPECT_EQ(moveControlRecord(e, &amount, c.price), c.result) << c.value << " " << c.amount;
        EXPECT_NEAR(e.value, c.valueAfter, 1e-5f) << c.value << " " << c.amount;
        EXPECT_NEAR(amount, c.amountAfter, 1e-4f) << c.value << " " << c.amount;
        EXPECT_EQ(e.index, c.indexAfter) << c.value << " " << c.amount;
    }
}

TEST(DamageEntryTest, ARememberedItemIsValidOnlyWhileItLives) {
    movingtest::FakeMovingWorld fake;
    testkit::MovingScene scene;
    auto* ball = new testkit::TestBall(scene, qvVector(0, 0, 5), 0.5f);
    EXPECT_EQ(validMovingItemRef(ball), ball);
    // The ball's owner pointer leads back to the ball as well. Null and the address of an
    // unrelated int both give null, so callers may pass a pointer of unknown origin.
    EXPECT_EQ(validMovingItemRef(ball->queryOwner()), ball);
    EXPECT_EQ(validMovingItemRef(nullptr), nullptr);
    int other = 0;
    EXPECT_EQ(validMovingItemRef(&other), nullptr);
    delete ball;
}

}  // namespace
