// The trees' look by number and kind: crown halves, colours, closeness,
// the axes that bend with the sway and the kinds' tables.
#include "terrain/tree_shape.h"

#include <gtest/gtest.h>

#include <string>

#include "terrain/landscape_inputs.h"

namespace {

TEST(TreeShape, TreesShareCrownTexturesInPairs) {
    struct Case {
        int number;
        const char* crown;
        const char* leaf;
        float u0;
    } cases[] = {{0, "tree01", "tree0", 0},
                 {2, "tree23", "tree2", 0},
                 {3, "tree23", "tree3", 0.5f},
                 {15, "tree1415", "tree15", 0.5f}};
    for (const Case& c : cases) {
        const TreeMaterialNames names = treeMaterialNames(c.number);
        EXPECT_STREQ(names.crown, c.crown);
        EXPECT_STREQ(names.leaf, c.leaf);
        EXPECT_EQ(names.u0, c.u0);
    }
    const TreeParameters p = TreeParameters::fromWord(0x531);
    EXPECT_TRUE(p.leaves);
    EXPECT_FALSE(p.collision);
    EXPECT_EQ(p.number, 3);
    EXPECT_EQ(p.kind, 5);
}

TEST(TreeShape, TrunksOfKindsOneToThreeShowOnlyWithinEighty) {
    EXPECT_GT(treeCloseness(79), kTreeTrunkCloseness);
    EXPECT_LT(treeCloseness(85), kTreeTrunkCloseness);
    EXPECT_EQ(treeCloseness(250), 0.0f);
    for (int kind = 0; kind < kTreeKindCount; ++kind)
        EXPECT_EQ(treeKindLook(kind)->trunkNearOnly, kind >= 1 && kind <= 3) << kind;
    EXPECT_EQ(treeKindLook(7), nullptr);
    EXPECT_EQ(treeKindLook(-1), nullptr);
}

TEST(TreeShape, ColoursAddLampSunMoonAndAmbient) {
    LandscapeInputs night;
    night.ambient[0] = night.ambient[1] = night.ambient[2] = 0.2f;
    night.moonColour[2] = 0.5f;
    const TreeColours dark = computeTreeColours(0, night);
    EXPECT_EQ(dark.lit, 0xFF33338Cu);  // 0.2, 0.2 and 0.2 + 0.7 · 0.5 of 255
    // A lamp sphere raises every channel by its light.
    const TreeColours lamp = computeTreeColours(0.3f, night);
    EXPECT_NEAR(lamp.fraction[0], 0.5f, 1e-6);
    EXPECT_EQ(lamp.lit & 0xFF0000, 0x7F0000u);
    EXPECT_EQ(lamp.middle >> 24, 0xFFu);
    EXPECT_EQ((lamp.middle >> 16) & 0xFF, static_cast<uint32_t>(0.7f * 0.5f * 255));
    EXPECT_EQ((lamp.shade >> 16) & 0xFF, static_cast<uint32_t>(0.35f * 0.5f * 255));
    // Bright daylight is clamped to white.
    const TreeColours day = computeTreeColours(0.3f, LandscapeInputs{});
    EXPECT_EQ(day.lit, 0xFFFFFFFFu);
}

TEST(TreeShape, AxesBendMoreTowardsTheTop) {
    TreeAxes axes;
    const qvVector centre(10, 20, 5);
    ASSERT_TRUE(treeAxes(1, centre, 30, 0.3f, -0.6f, axes));
    // T1 = T0 + 10·Z + (F1, F2), T3 after three segments bent 1, 2 and 3 times.
    EXPECT_FLOAT_EQ(axes.trunk[1].x, 10.3f);
    EXPECT_FLOAT_EQ(axes.trunk[3].x, 10 + 0.3f * 6);
    EXPECT_FLOAT_EQ(axes.trunk[3].y, 20 - 0.6f * 6);
    EXPECT_FLOAT_EQ(axes.trunk[3].z, 35);
    // Kind 1's leaves: from half the size up, two thirds long, leaning by
    // (F1, F2) and then by two thirds of it more a step.
    EXPECT_FLOAT_EQ(axes.leaf[0].z, 5 + 15);
    EXPECT_FLOAT_EQ(axes.leaf[0].x, 10.3f);
    EXPECT_FLOAT_EQ(axes.leafSegment, 20.0f / 3);
    EXPECT_FLOAT_EQ(axes.leaf[1].x, 10.3f + 0.3f + 0.2f);
    EXPECT_FLOAT_EQ(axes.leaf[3].z, 5 + 15 + 20);
    // Without sway every kind stands straight up.
    for (int kind = 0; kind < kTreeKindCount; ++kind) {
        ASSERT_TRUE(treeAxes(kind, centre, 30, 0, 0, axes));
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(axes.leaf[j].x, 10.0f);
            EXPECT_EQ(axes.trunk[j].y, 20.0f);
        }
    }
    EXPECT_FALSE(treeAxes(9, centre, 30, 0, 0, axes));
}

}  // namespace
