// The terrain's camera: small changes re-key the mesh over the next frames,
// jumps and wide turns rebuild it, the single-play world's entry points
// choose the view, and scripted flights keep the mesh whole and in budget.
#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/warning_log.h"
#include "platform/clock.h"
#include "terrain_test_support.h"

namespace {

using terrain_test::HeightFiles;

class TerrainViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setVirtualClock(true);
        files = std::make_unique<HeightFiles>(testkit::terrainHills);
        terrain = terrain_test::worldTerrain(*files);
    }
    void TearDown() override { platform::setVirtualClock(false); }

    // One frame: the camera, the main view's step, 33 ms.
    void frame(const qvVector& at, const qvVector& look) {
        terrain->setView(at, look, unitZ);
        terrain->update(nullptr, true);
        platform::advanceVirtualClock(33'000'000);
    }
    std::string audit(bool everyVertexUsed = false) const {
        return auditLodForest(terrain->core()->forest(), terrain_test::terrainAudit(everyVertexUsed));
    }
    const LodForest& forest() const { return terrain->core()->forest(); }
    const qvVector& coreDirection() const { return terrain->core()->mesh().viewDirection(); }

    std::unique_ptr<HeightFiles> files;
    std::unique_ptr<Terrain> terrain;
};

qvVector turned(const qvVector& d, float degrees) {
    const float a = degrees * 3.14159265f / 180;
    return qvVector(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a), d.z);
}

TEST_F(TerrainViewTest, SmallChangesOnlyReKeyWhileJumpsAndWideTurnsRebuild) {
    const qvVector start(3500, -4200, 490), look(0, 1, 0);
    frame(start, look);
    struct Case {
        qvVector move;
        float turn;
        bool rebuilt;
        const char* what;
    } cases[] = {
        {{49, 0, 0}, 30, false, "49 along and 30° round"},
        {{0, 0, 0}, 150, false, "150° round (turn below -cos 45°)"},
        {{0, 0, 0}, 90, true, "90° round"},
        {{30, 40, 0}, 0, true, "a jump of 50"},
        {{0, 0, -49.9f}, -40, false, "49.9 down and 40° round"},
    };
    qvVector at = start, dir = look;
    for (const Case& c : cases) {
        // Let the mesh settle first, so a rebuild changes it.
        for (int k = 0; k < 30; ++k) frame(at, dir);
        const auto leaves = terrain_test::leafSet(forest());
        terrain->core()->refineFlag = terrain->core()->reprioritiseFlag = false;
        at += c.move;
        dir = turned(dir, c.turn);
        terrain->setView(at, dir, unitZ);
        EXPECT_TRUE(terrain->core()->refineFlag) << c.what;
        EXPECT_TRUE(terrain->core()->reprioritiseFlag) << c.what;
        EXPECT_EQ(terrain_test::leafSet(forest()) != leaves, c.rebuilt) << c.what;
        EXPECT_NEAR(length(terrain->lastViewDirection() - normalize(dir)), 0, 1e-5) << c.what;
        EXPECT_EQ(audit(), "") << c.what;
    }
}

TEST_F(TerrainViewTest, EntryPointsOfTheSingleWorldChooseTheView) {
    struct Case {
        qvVector at;
        qvVector look;
        qvVector expected;
    } cases[] = {
        {{2055, -3745, 480}, {0, 1, 0}, {1, 0, 0}},
        {{2500, -3008, 480}, {1, 1, 0}, {0, -1, 0}},
        {{2070, -3750, 480}, {0, 1, 0}, {0, 1, 0}},  // 20 away: its own view
    };
    for (const Case& c : cases) {
        terrain->setView(qvVector(9000, 9000, 0), unitX, unitZ);  // far first: the next is a jump
        terrain->setView(c.at, c.look, unitZ);
        EXPECT_NEAR(length(coreDirection() - normalize(c.expected)), 0, 1e-6) << c.at.x << "," << c.at.y;
    }
    // The network world keeps the camera's own view.
    HeightFiles again(testkit::terrainHills);
    auto network = terrain_test::worldTerrain(again, true);
    network->setView(qvVector(2055, -3745, 480), unitY, unitZ);
    EXPECT_NEAR(length(network->core()->mesh().viewDirection() - unitY), 0, 1e-6);
}

TEST_F(TerrainViewTest, InitViewLooksInFromTheNearerEntryPointWhenOutside) {
    struct Case {
        qvVector at;
        qvVector expected;
    } cases[] = {
        {{1900, -3700, 500}, {1, 0, 0}},
        {{2600, -2800, 500}, {0, -1, 0}},
        {{1525, -2925, 500}, {1, -1, 0}},       // as far from both
        {{3000, -4000, 500}, {0.6f, 0.8f, 0}},  // inside: as given
    };
    for (const Case& c : cases) {
        terrain->initView(c.at, qvVector(0.6f, 0.8f, 0), unitZ);
        EXPECT_NEAR(length(coreDirection() - normalize(c.expected)), 0, 1e-6) << c.at.x << "," << c.at.y;
        EXPECT_EQ(audit(true), "") << "an unused vertex after initView";
        EXPECT_GE(forest().triangleCount(), kTerrainLod.triangleBudget);
    }
    // The last view of setView stays.
    EXPECT_EQ(terrain->lastViewDirection().x, 0);
    // A zero direction inside keeps the core's last one.
    terrain->initView(qvVector(3000, -4000, 500), qvVector(0, 0, 0), unitZ);
    EXPECT_NEAR(length(coreDirection() - normalize(qvVector(0.6f, 0.8f, 0))), 0, 1e-6);
}

TEST_F(TerrainViewTest, ZeroDirectionKeepsTheLastOne) {
    frame(qvVector(3500, -4200, 490), qvVector(1, 0, 0));
    frame(qvVector(3510, -4200, 490), qvVector(0, 0, 0));
    EXPECT_NEAR(length(terrain->lastViewDirection() - unitX), 0, 1e-6);
    EXPECT_NEAR(length(coreDirection() - unitX), 0, 1e-6);
    EXPECT_EQ(audit(), "");
}

// Scripted flights: every frame's mesh is whole, within the budget plus a
// split chain, and its vertices dense.
TEST_F(TerrainViewTest, ScriptedFlightsKeepTheMeshWholeAndInBudget) {
    struct Leg {
        qvVector from, to;
        float turnPerFrame;
        int frames;
    } legs[] = {
        {{2055, -3745, 485}, {2900, -3745, 485}, 0, 40},   // in from the first entry point
        {{2900, -3745, 485}, {2900, -4600, 520}, 30, 12},  // turning 30° a frame
        {{4800, -5800, 500}, {4800, -5800, 500}, 150, 8},  // standing, turning 150° a frame
        {{2500, -3008, 480}, {2500, -3900, 480}, 0, 20},   // the second entry point
        {{4000, -4000, 480}, {3000, -5000, 480}, 0, 5},    // jumps: 280 a frame
        {{1500, -2500, 600}, {2100, -3100, 600}, 0, 10},   // from outside in
    };
    qvVector look(1, 0, 0);
    for (const Leg& leg : legs) {
        for (int f = 0; f < leg.frames; ++f) {
            const float s = leg.frames > 1 ? static_cast<float>(f) / (leg.frames - 1) : 0;
            look = turned(look, leg.turnPerFrame);
            frame(leg.from + (leg.to - leg.from) * s, look);
            ASSERT_EQ(audit(), "") << "leg from " << leg.from.x << "," << leg.from.y << " frame " << f;
            ASSERT_LE(forest().triangleCount(), kTerrainLod.triangleBudget + 2 * kTerrainLod.maxLevel);
            ASSERT_EQ(terrain_test::meshMatchesForest(*terrain->core()), "");
        }
    }
}

TEST_F(TerrainViewTest, MaterialsGoToTheMeshWithTheirCoordinateSets) {
    MaterialRecord lower = terrain_test::namedMaterial("ter000"),
                   middle = terrain_test::namedMaterial("ter050"),
                   upper = terrain_test::namedMaterial("ter100");
    upper.coordSet = 3;
    MaterialRecord* materials[3] = {&lower, &middle, &upper};
    terrain->setMaterials(materials, 3);
    EXPECT_EQ(terrain->core()->mesh().lowerMaterial(), &lower);
    EXPECT_EQ(terrain->core()->mesh().middleMaterial(), &middle);
    EXPECT_EQ(terrain->core()->mesh().upperMaterial(), &upper);
    // The lower material draws with the second coordinate set, the upper with
    // the first; the middle one is left as it was.
    EXPECT_EQ(lower.coordSet, 1);
    EXPECT_EQ(upper.coordSet, 0);
    EXPECT_EQ(middle.coordSet, 0);
    // The middle one may be missing.
    materials[1] = nullptr;
    terrain->setMaterials(materials, 3);
    EXPECT_EQ(terrain->core()->mesh().middleMaterial(), nullptr);
}

TEST_F(TerrainViewTest, WrongMaterialsAreFatal) {
    MaterialRecord lower = terrain_test::namedMaterial("ter000"),
                   upper = terrain_test::namedMaterial("ter100");
    MaterialRecord* noUpper[3] = {&lower, &lower, nullptr};
    MaterialRecord* all[3] = {&lower, &lower, &upper};
    EXPECT_EXIT(terrain->setMaterials(noUpper, 3), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(files->dir().read("warn.log").find("Error = APPERR_INVALIDPARAMS File = TMesh, Line = #308"),
              std::string::npos);
    EXPECT_EXIT(terrain->setMaterials(all, 2), ::testing::ExitedWithCode(kFatalExitCode), "");
}

}  // namespace
