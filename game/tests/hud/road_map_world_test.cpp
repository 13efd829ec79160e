// The road map built from a road network loaded as the game loads it.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/world/tests/road_world_fixture.h"
#include "engine/pixel_formats.h"
#include "game/front_end/game_screen.h"
#include "game/hud/road_map.h"
#include "render/surface.h"
#include "testkit/golden_picture.h"
#include "testkit/sim_world.h"

namespace road_map_world_test {

// Small pictures keep the golden files small.
constexpr int kWidth = 320, kHeight = 240;
// Found before the tests enter their own folders.
const std::string kThisSource = testkit::sourcePath(__FILE__).string();

class RoadMapWorldTest : public RoadWorldTest {
protected:
    void TearDown() override {
        roadMap() = RoadMap{};
        displayChoice() = DisplayChoice{};
        RoadWorldTest::TearDown();
    }
    // The map drawn on an 8-bit picture (the line colour's low byte), as
    // grey levels.
    testkit::Picture drawn(int mode, const RoadMapScene& scene) {
        Surface surface(kWidth, kHeight, 1, 0);
        surface.clear(0, true);
        drawRoadMap(surface, mode, scene);
        testkit::Picture picture{kWidth, kHeight, {}};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t v = *surface.at(x, y);
                picture.pixels.push_back(v << 16 | v << 8 | v);
            }
        return picture;
    }
};

TEST_F(RoadMapWorldTest, GridPiecesJoinItsNodes) {
    const auto grid = testkit::RoadNetworkBuilder::grid(3, 3, 100.0);
    load(grid);
    buildRoadMap();
    const RoadMap& m = roadMap();
    EXPECT_NEAR(m.minX, 0, 1e-6);
    EXPECT_NEAR(m.maxX, 200, 1e-6);
    EXPECT_NEAR(m.minY, -200, 1e-6);
    EXPECT_NEAR(m.maxY, 0, 1e-6);
    EXPECT_NEAR(m.pieceLength, 0.5, 1e-9);
    // Twelve roads of 100, each 200 pieces that end on its nodes.
    ASSERT_EQ(m.roadPieces.size(), 12u);
    EXPECT_NEAR(static_cast<double>(m.pieces.size()), 12 * 200, 12);
    for (const auto& [first, count] : m.roadPieces) {
        ASSERT_GT(count, 0);
        const MapPiece& a = m.pieces[static_cast<size_t>(first)];
        const MapPiece& b = m.pieces[static_cast<size_t>(first + count - 1)];
        EXPECT_NEAR(std::hypot(b.x2 - a.x1, b.y2 - a.y1), 100.0, 1e-3);
        EXPECT_NEAR(std::fmod(std::abs(a.x1) + 1e-6, 100.0), 0.0, 1e-3);
        EXPECT_TRUE(a.shown);
    }
}

TEST_F(RoadMapWorldTest, GoldenMapOfTheSampleWorld) {
    load(testkit::simWorldRoads(), testkit::kSimWorldRoadFile);
    buildRoadMap();
    ASSERT_FALSE(roadMap().pieces.empty());
    displayChoice().pixelFormat = kPixelFormat565;
    RoadMapScene scene;
    const auto whole =
        testkit::compareWithGolden(kThisSource, "road_map_whole", drawn(0, scene), testkit::kGoldenExact);
    EXPECT_TRUE(whole.matches) << whole.message;
    const auto& p = roadMap().pieces[roadMap().pieces.size() / 2];
    scene.truck.row[3] = {static_cast<float>(p.x1), static_cast<float>(-p.y1), 0};
    const auto zoomed =
        testkit::compareWithGolden(kThisSource, "road_map_zoomed", drawn(1, scene), testkit::kGoldenExact);
    EXPECT_TRUE(zoomed.matches) << zoomed.message;
}

}  // namespace road_map_world_test
