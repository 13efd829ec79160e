// Roadside kinds: object numbers, ids and the cluster table.
#include "moving/roadside_kinds.h"

#include <gtest/gtest.h>

#include "engine/name_table.h"
#include "moving/tests/moving_test_support.h"
#include "render/group_nodes.h"

namespace {

// Classes of 30, 10, 10, 10, 20 and 10 records: every AO number has a kind.
class RoadsideNumbersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Class c holds the tech indexes from starts[c] up to, but not including, starts[c + 1].
        // The last entry, 90, is only the end of class 5.
        const int starts[7] = {0, 30, 40, 50, 60, 80, 90};
        for (int c = 0; c < 7; ++c) {
            saved[c] = trashClassStart[c];
            trashClassStart[c] = starts[c];
        }
    }
    // The table is global, so the saved starts go back after each test; otherwise later tests
    // would see these sizes.
    void TearDown() override {
        for (int c = 0; c < 7; ++c) trashClassStart[c] = saved[c];
    }
    int saved[7] = {};
};

}  // namespace

TEST_F(RoadsideNumbersTest, ObjectNumbersAndTechIndexes) {
    struct Case {
        int ao, tech;
    } const cases[] = {{1, 0},   {30, 29}, {31, 30}, {40, 39}, {41, 40}, {51, 50}, {61, 60},
                       {80, 79}, {81, 80}, {90, 89}, {0, 0},   {91, 0},  {-5, 0}};
    // An AO number is its tech index plus one, so 90 gives 89. Numbers outside 1 to 90 give 0,
    // which is also the answer for AO number 1: a caller can't tell the two apart by the result.
    for (const Case& c : cases) EXPECT_EQ(numberTechFromAO(c.ao), c.tech) << c.ao;
    for (int t = 0; t < 90; ++t) EXPECT_EQ(numberTechFromAO(AOnumberTechFromTech(t)), t) << t;
    // In this direction 0 is unambiguous, because AO numbers start at 1.
    EXPECT_EQ(AOnumberTechFromTech(90), 0);
    EXPECT_EQ(AOnumberTechFromTech(-1), 0);
    EXPECT_EQ(roadsideClassOf(85), 5);
    // The id is 200000 + 1000 * AO number + subtype: 200000 + 31000 + 7.
    EXPECT_EQ(roadsideObjectId(31, 7), 231007);
    EXPECT_TRUE(isRoadsideObjectId(231007));
    EXPECT_TRUE(isRoadsideObjectId(290999));
    EXPECT_FALSE(isRoadsideObjectId(199999));
    EXPECT_FALSE(isRoadsideObjectId(300000));
}

TEST(RoadsideClusterTest, TheTableFindsVariantsAndCollisionKeys) {
    movingtest::FakeMovingWorld world;
    trashCount = 3;
    std::snprintf(trashTech[0].node, sizeof trashTech[0].node, "bin");
    std::snprintf(trashTech[1].node, sizeof trashTech[1].node, "crate");
    std::snprintf(trashTech[2].node, sizeof trashTech[2].node, "kiosk");
    // Only these clusters exist in the fake world, so the loader's choice of variant depends on
    // which names it finds here.
    world.clusters = {"bin_car_cl", "bin2_car_cl", "crate3_car_cl"};
    qvGroupNode hit("hit_kiosk");
    auto* key = new qvCaseNode("CollisionKey");
    hit.addChild(0, key, nullptr);
    // The collision key is found through the node named "hit_" plus the kind's node name, so it
    // must be defined before the types are loaded.
    NameTable::define("hit_kiosk", &hit);
    loadTrashBoxTypes();
    // The single form wins over the numbered ones.
    EXPECT_NE(roadsideClusters[0].variant[0], nullptr);
    for (int v = 1; v < 5; ++v) EXPECT_EQ(roadsideClusters[0].variant[v], nullptr) << v;
    // Only "crate3_car_cl": variant index 2 alone.
    for (int v = 0; v < 5; ++v) EXPECT_EQ(roadsideClusters[1].variant[v] != nullptr, v == 2) << v;
    EXPECT_EQ(roadsideClusters[2].collisionKey, key);
    EXPECT_EQ(roadsideClusters[0].collisionKey, nullptr);

    {
        // A variant's cluster is active while an object of the kind uses it.
        _TBCluster a(0, 0), b(0, 1);
        // Two objects share the variant, yet the cluster is activated once; only the use count
        // rises to 2.
        EXPECT_EQ(world.activated, std::vector<std::string>{"bin_car_cl"});
        EXPECT_EQ(roadsideClusters[0].uses[0], 2);
        b.setVariant(3, nullptr);  // the kind has no variant 3
        // An index past the variants is ignored just like an empty one, so the use counts stay as
        // they were.
        b.setVariant(9, nullptr);
        EXPECT_EQ(b.variant, 0);
    }
    EXPECT_EQ(world.deactivated, std::vector<std::string>{"bin_car_cl"});
    EXPECT_EQ(roadsideClusters[0].uses[0], 0);
    // The name table still points at `hit`, which lives on this test's stack, so it is emptied
    // before the test returns.
    NameTable::clear();
    clearTrashBoxTypes();
    trashCount = 0;
}
