// The preview's camera flight: over the sample world's hills it stays above
// the ground and over the terrain, whoever steers; the keys turn and climb
// it; without a terrain it flies over flat ground.
#include "game/preview_flight.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/name_table.h"
#include "platform/fs.h"
#include "terrain/terrain_world.h"
#include "testkit/temp_dir.h"
#include "testkit/terrain_file_writer.h"

namespace {

// Flies the camera in fixed time steps and checks the position and placement matrix it reports.
// The fixture writes hill terrain files into a temporary folder and starts the terrain world from
// them, so gameTerrain() can be used only between SetUp and TearDown. Each flight takes a terrain
// pointer, is steered where a test needs it and then advanced. The last test needs no fixture, as
// it passes a null terrain.
class FlightOverHills : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::writeTerrainFiles(dir.file("ENV"), testkit::terrainHills);
        // The new files are announced before the terrain world starts and looks for them.
        platform::noteFileSystemChange();
        startTerrainWorld(false);
    }
    void TearDown() override {
        endTerrainWorld();
        NameTable::clear();
    }
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
};

TEST_F(FlightOverHills, StaysAboveTheGroundAndOverTheTerrainWhoeverSteers) {
    const Terrain& terrain = *gameTerrain();
    struct Steering {
        int turn, climb;
        const char* what;
    } steerings[] = {
        {0, 0, "nobody steering"},
        {-1, 0, "turning left"},
        {1, -1, "turning right and sinking"},
        {0, -1, "sinking"},
        {1, 1, "turning right and climbing"},
    };
    for (const Steering& s : steerings) {
        PreviewFlight flight(&terrain);
        // Set once: the same steering has to hold for all 18,000 frames.
        flight.steer(s.turn, s.climb);
        // Ten minutes at 30 frames a second.
        for (int frame = 0; frame < 10 * 60 * 30; ++frame) {
            flight.advance(1.0 / 30);
            const qvVector p = flight.position();
            const float ground = terrain.terrainHeight(p.x, p.y);
            // The ground is taken under the camera's new place; 0.01 allows for float rounding.
            ASSERT_GE(p.z, ground + PreviewFlight::kLeastClearance - 0.01f) << s.what << ", frame " << frame;
            ASSERT_LE(std::fabs(p.x - terrain.origin().x), terrain.sizeX() / 2)
                << s.what << ", frame " << frame;
            ASSERT_LE(std::fabs(p.y - terrain.origin().y), terrain.sizeY() / 2)
                << s.what << ", frame " << frame;
        }
    }
}

TEST_F(FlightOverHills, TheCameraLooksAheadAndALittleDown) {
    PreviewFlight flight(gameTerrain());
    const qvVector before = flight.position();
    flight.advance(1.0);
    const qvMatrix m = flight.placement();
    const qvVector moved = flight.position() - before;
    // Both directions are flattened to the ground plane; a product above 0.99 means they differ by
    // less than about 8 degrees.
    EXPECT_GT(dot(normalize(qvVector(moved.x, moved.y, 0)), normalize(qvVector(m.row[1].x, m.row[1].y, 0))),
              0.99f);
    EXPECT_LT(m.row[1].z, 0);
    EXPECT_GT(m.row[2].z, 0.9f);
    // Right cross forward must give up; a mirrored matrix would give its opposite, a difference of
    // length 2.
    EXPECT_NEAR(length(cross(m.row[0], m.row[1]) - m.row[2]), 0, 1e-5);
    EXPECT_EQ(m.row[3].x, flight.position().x);
}

TEST_F(FlightOverHills, TheKeysTurnAndClimb) {
    const Terrain& terrain = *gameTerrain();
    auto headingAfter = [&](int turn) {
        // A new flight for each call, so the headings differ by the steering alone.
        PreviewFlight flight(&terrain);
        flight.steer(turn, 0);
        flight.advance(1.0);
        const qvVector f = flight.placement().row[1];
        return std::atan2(f.y, f.x);
    };
    EXPECT_GT(headingAfter(-1), headingAfter(0));  // left is counter-clockwise
    EXPECT_LT(headingAfter(1), headingAfter(0));

    PreviewFlight level(&terrain), climbing(&terrain);
    climbing.steer(0, 1);
    for (int k = 0; k < 100; ++k) {
        level.advance(0.1);
        climbing.advance(0.1);
    }
    // Both flew ten seconds; measuring against the level flight takes out the height the hills
    // give.
    EXPECT_GT(climbing.position().z, level.position().z + 100);
}

TEST(FlightWithoutTerrain, FliesOverFlatGroundAndIgnoresBadSteps) {
    PreviewFlight flight(nullptr);
    const qvVector start = flight.position();
    EXPECT_EQ(start.z, PreviewFlight::kClearance);
    for (double bad : {0.0, -1.0, std::nan(""), double(INFINITY)}) flight.advance(bad);
    EXPECT_EQ(flight.position().x, start.x);
    EXPECT_EQ(flight.position().y, start.y);
    // A minute of good steps shows that the bad ones left no NaN behind.
    for (int k = 0; k < 600; ++k) flight.advance(0.1);
    EXPECT_TRUE(std::isfinite(flight.position().x) && std::isfinite(flight.position().y));
    EXPECT_GE(flight.position().z, PreviewFlight::kLeastClearance);
}

}  // namespace
