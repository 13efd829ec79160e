// The road view: strips across the road in plan, the roads of the local
// vehicle's room sampled along their curves, and the game's switch.
#include "vehicles/traffic/road_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/view_surface.h"
#include "testkit/recording_vehicle_game_link.h"
#include "vehicles/tests/road_car_world.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

struct Line {
    int x0, y0, x1, y1, colour;
};

// A screen that keeps the lines drawn on it.
class LineSurface : public ViewSurface {
public:
    int width() const override { return 640; }
    int height() const override { return 480; }
    int depth() const override { return 2; }
    uint32_t flags() const override { return 0; }
    SurfaceRect getRect() const override { return {0, 0, 640, 480}; }
    void toLocal(int&, int&) const override {}
    void clear(int) override {}
    void fillRect(const SurfaceRect&, int) override {}
    int present() override { return 0; }
    void restoreLost() override {}
    void drawLineOpaque(int x0, int y0, int x1, int y1, int colour) override {
        lines.push_back({x0, y0, x1, y1, colour});
    }
    std::vector<Line> lines;
};

RoadViewFrame frameAt(const qvVector& centre) {
    RoadViewFrame f;
    f.centre = centre;
    f.up = qvVector(0, 1, 0);
    f.scale = 4;
    f.width = 640;
    f.height = 480;
    return f;
}

TEST(RoadView, AStripCoversTheHalvesOfItsMode) {
    const RoadViewFrame f = frameAt(qvVector(0, 0, 0));
    struct Case {
        int mode;
        std::vector<Line> want;
    } cases[] = {
        // Travel up the screen: right of it is right on the screen.
        {kRoadStripBoth,
         {{320, 240, 332, 240, kRoadStripColour},
          {332, 240, 360, 240, kRoadMarginColour},
          {320, 240, 308, 240, kRoadStripColour},
          {308, 240, 280, 240, kRoadMarginColour},
          {320, 240, 320, 240, kRoadCentreColour}}},
        {kRoadStripRightHalf,
         {{320, 240, 332, 240, kRoadStripColour},
          {332, 240, 360, 240, kRoadMarginColour},
          {320, 240, 320, 240, kRoadCentreColour}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        LineSurface s;
        drawRoadStrip(s, f, qvVector(0, 0, 0), qvVector(0, 5, 0), 3, 10, c.mode);
        ASSERT_EQ(s.lines.size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(s.lines[i].x0, c.want[i].x0) << i;
            EXPECT_EQ(s.lines[i].y0, c.want[i].y0) << i;
            EXPECT_EQ(s.lines[i].x1, c.want[i].x1) << i;
            EXPECT_EQ(s.lines[i].y1, c.want[i].y1) << i;
            EXPECT_EQ(s.lines[i].colour, c.want[i].colour) << i;
        }
    }
    // Travelling down the screen its right is on the left; no margin, no
    // margin line.
    LineSurface s;
    drawRoadStrip(s, f, qvVector(0, 10, 0), qvVector(0, -1, 0), 3, 3, kRoadStripRightHalf);
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0].x1, 308);
    EXPECT_EQ(s.lines[0].y1, 200);
}

class RoadViewWorld : public vehicletest::RoadCarWorld, public testkit::RecordingVehicleGameLink {
protected:
    // The fixture's roads again, in a room named as the scene's.
    void SetUp() override {
        RoadCarWorld::SetUp();
        const qvNode* root = scene.room->root();
        ASSERT_TRUE(root && root->getName());
        roomName = root->getName();
        clearPlayers();
        shutdownAI();
        testkit::RoadNetworkBuilder b;
        b.room(roomName);
        const int c0 = b.node("c0", {0, 0, 0}), c1 = b.node("c1", {100, 0, 0}),
                  c2 = b.node("c2", {200, 0, 0});
        b.road(c0, c1, kPieces).road(c1, c2, kPieces);
        ASSERT_TRUE(b.save("ENV/roads.way"));
        loadAIWorld("ENV", &aiLink);
        clearPlayers();
    }
    void TearDown() override { RoadCarWorld::TearDown(); }
    _Vehicle* followedVehicle() override { return followed; }
    bool roadViewOn() override { return on; }

    // A road's polyline is sampled at its corners: 5 m apart.
    static constexpr int kPieces = 20;
    std::string roomName;
    _Vehicle* followed = nullptr;
    bool on = false;
};

TEST_F(RoadViewWorld, TheRoadsOfTheVehiclesRoomInStripsAlongTheirCurves) {
    const qvVector c = getCoordinates(place);
    LineSurface s;
    drawRoadView(s, frameAt(c), roomName.c_str());
    // Every strip: both halves, a margin (value 1: 10 beyond the 4 wide
    // road) and the centre point.
    ASSERT_FALSE(s.lines.empty());
    EXPECT_EQ(s.lines.size() % 5, 0u);
    // The strips of both roads, at the corners of their polylines.
    EXPECT_EQ(s.lines.size() / 5, 2u * (kPieces + 1));
    for (size_t i = 0; i < s.lines.size(); i += 5) {
        const Line& half = s.lines[i];
        const int dx = half.x1 - half.x0, dy = half.y1 - half.y0;
        EXPECT_NEAR(dx * dx + dy * dy, 8 * 8, 2 * 8 + 1) << "2 m at 4 pixels a metre";
        const Line& margin = s.lines[i + 1];
        const int mx = margin.x1 - margin.x0, my = margin.y1 - margin.y0;
        EXPECT_NEAR(mx * mx + my * my, 40 * 40, 2 * 40 + 1);
    }
    LineSurface none;
    drawRoadView(none, frameAt(c), "elsewhere");
    EXPECT_TRUE(none.lines.empty());
}

TEST_F(RoadViewWorld, ShownRoundTheFollowedVehicleWhileTheSwitchIsOn) {
    LineSurface s;
    showRoadView(s);  // no vehicle
    followed = car(0, 0, 0, driver());
    showRoadView(s);  // switch off
    EXPECT_TRUE(s.lines.empty());
    on = true;
    showRoadView(s);
    ASSERT_FALSE(s.lines.empty());
    // The vehicle stands on the centre line: some strip's centre point is
    // drawn right at the middle of the screen, or next to it.
    bool middle = false;
    for (const Line& l : s.lines)
        if (l.colour == kRoadCentreColour && std::abs(l.x0 - 320) <= 1 && std::abs(l.y0 - 240) <= 8)
            middle = true;
    EXPECT_TRUE(middle);
}

}  // namespace
